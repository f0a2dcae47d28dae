; End-to-end figures inside the real host: GetFileHash against the host's
; own GetMD5OfFile, GetSHA1OfFile and GetSHA256OfFile on one large file
; that is already in the page cache, SHA-512 on its own, and
; CheckHashesFromFile over a list of many small files against a script
; loop that makes the same checks with GetSHA256OfFile.
;
; Run by scripts/bench-host.sh, which makes the fixtures and passes
;   /out=FILE    the figures, one "row" line each, then "done"
;   /data=DIR    big.bin, its digests in big.digests (type HEX per line),
;                small\ and small.sha256
;   /rounds=N    timed runs of each of our calls (the best one counts)
; Times come from GetTickCount (milliseconds).
#include "Quorvik.iss"

[Setup]
AppName=Quorvik host benchmark
AppVersion=1
CreateAppDir=no
Uninstallable=no
PrivilegesRequired=lowest
OutputBaseFilename=setup

[Code]
function GetTickCount: DWORD;
  external 'GetTickCount@kernel32.dll stdcall';

var
  Failures: Integer;
  OutcomesOk, Outcomes: Integer;

procedure Emit(Line: String);
begin
  SaveStringToFile(ExpandConstant('{param:out}'), Line + #13#10, True);
end;

function DataPath(Name: String): String;
begin
  Result := ExpandConstant('{param:data}') + '\' + Name;
end;

{ A wrong digest makes every figure worthless: say so in the output. }
procedure Expect(What, Expected, Got: String);
begin
  if CompareText(Expected, Got) <> 0 then begin
    Failures := Failures + 1;
    Emit('fail ' + What + ': expected ' + Expected + ' got ' + Got);
  end;
end;

function Elapsed(Start: DWORD): Integer;
begin
  Result := GetTickCount - Start;
end;

{ The expected digest of big.bin for a hash type, from big.digests. }
function BigDigest(HashType: Integer): String;
var
  Lines: TArrayOfString;
  I, P: Integer;
begin
  Result := '';
  LoadStringsFromFile(DataPath('big.digests'), Lines);
  for I := 0 to GetArrayLength(Lines) - 1 do begin
    P := Pos(' ', Lines[I]);
    if StrToInt(Copy(Lines[I], 1, P - 1)) = HashType then
      Result := Copy(Lines[I], P + 1, Length(Lines[I]));
  end;
end;

{ The best of Rounds timed GetFileHash calls on big.bin, in milliseconds. }
function TimeOurs(HashType, Rounds: Integer; What: String): Integer;
var
  Hash: PAnsiChar;
  Start: DWORD;
  I, T, R: Integer;
begin
  Result := MaxInt;
  for I := 1 to Rounds do begin
    Start := GetTickCount;
    R := GetFileHash(DataPath('big.bin'), Hash, HashType);
    T := Elapsed(Start);
    if R <> qrOK then begin
      Failures := Failures + 1;
      Emit('fail ' + What + ': GetFileHash gave ' + IntToStr(R));
    end;
    Expect(What + ' GetFileHash', BigDigest(HashType), String(Hash));
    if T < Result then Result := T;
  end;
end;

{ One timed built-in call per hash type (they take seconds); the digest is
  checked as well, so that both sides hash the same bytes. }
function TimeBuiltIn(HashType: Integer; What: String): Integer;
var
  Start: DWORD;
  Digest: String;
begin
  Start := GetTickCount;
  case HashType of
    qhMD5: Digest := GetMD5OfFile(DataPath('big.bin'));
    qhSHA1: Digest := GetSHA1OfFile(DataPath('big.bin'));
    qhSHA256: Digest := GetSHA256OfFile(DataPath('big.bin'));
  end;
  Result := Elapsed(Start);
  Expect(What + ' built-in', BigDigest(HashType), Digest);
end;

procedure BigFile(Rounds: Integer);
begin
  Emit(Format('row file MD5 %d %d', [TimeOurs(qhMD5, Rounds, 'MD5'), TimeBuiltIn(qhMD5, 'MD5')]));
  Emit(Format('row file SHA-1 %d %d', [TimeOurs(qhSHA1, Rounds, 'SHA-1'), TimeBuiltIn(qhSHA1, 'SHA-1')]));
  Emit(Format('row file SHA-256 %d %d', [TimeOurs(qhSHA256, Rounds, 'SHA-256'), TimeBuiltIn(qhSHA256, 'SHA-256')]));
  Emit(Format('row file SHA-512 %d -', [TimeOurs(qhSHA512, Rounds, 'SHA-512')]));
end;

function OnListProgress(Name: PAnsiChar; FileProgress: Integer; FileSize: Extended;
  TotalFiles, FilesDone, Status: Integer): Boolean;
begin
  if Status <> qsChecking then begin
    Outcomes := Outcomes + 1;
    if Status = qrOK then OutcomesOk := OutcomesOk + 1;
  end;
  Result := True;
end;

{ The same checks as CheckHashesFromFile in a script loop with the host's
  built-in: every "HEX *name" line of the list, hashed and compared
  ignoring case. }
function ScriptLoop(List, Base: String; var Ok: Integer): Integer;
var
  Lines: TArrayOfString;
  I, P: Integer;
  Start: DWORD;
begin
  Ok := 0;
  Start := GetTickCount;
  LoadStringsFromFile(List, Lines);
  for I := 0 to GetArrayLength(Lines) - 1 do begin
    P := Pos(' *', Lines[I]);
    if P > 0 then
      if CompareText(Copy(Lines[I], 1, P - 1),
                     GetSHA256OfFile(Base + '\' + Copy(Lines[I], P + 2, Length(Lines[I])))) = 0 then
        Ok := Ok + 1;
  end;
  Result := Elapsed(Start);
end;

{ The digest calls alone: one SHA-256 per file of small\ by the built-in
  or by GetFileHash, names made from the index (the fixtures are f00000.bin
  and on), nothing compared. It tells the cost of a call from that of the
  script or the batch around it. }
function CallLoop(Base: String; Files: Integer; Ours: Boolean): Integer;
var
  Hash: PAnsiChar;
  I: Integer;
  Start: DWORD;
  Digest: String;
begin
  Start := GetTickCount;
  for I := 0 to Files - 1 do begin
    if Ours then
      GetFileHash(Base + Format('\f%.5d.bin', [I]), Hash, qhSHA256)
    else
      Digest := GetSHA256OfFile(Base + Format('\f%.5d.bin', [I]));
  end;
  Result := Elapsed(Start);
end;

procedure SmallFiles(Rounds: Integer);
var
  List, Base: String;
  Start: DWORD;
  I, T, Best, LoopOk, Files: Integer;
  Lines: TArrayOfString;
begin
  List := DataPath('small.sha256');
  Base := DataPath('small');
  LoadStringsFromFile(List, Lines);
  Files := GetArrayLength(Lines);
  Best := MaxInt;
  for I := 1 to Rounds do begin
    Outcomes := 0;
    OutcomesOk := 0;
    Start := GetTickCount;
    CheckHashesFromFile(List, Base, @OnListProgress, False);
    T := Elapsed(Start);
    if T < Best then Best := T;
    if (Outcomes <> Files) or (OutcomesOk <> Files) then begin
      Failures := Failures + 1;
      Emit(Format('fail CheckHashesFromFile: %d outcomes, %d OK, %d files', [Outcomes, OutcomesOk, Files]));
    end;
  end;
  T := ScriptLoop(List, Base, LoopOk);
  if LoopOk <> Files then begin
    Failures := Failures + 1;
    Emit(Format('fail script loop: %d OK of %d files', [LoopOk, Files]));
  end;
  Emit(Format('row list SHA-256 %d %d %d', [Best, T, Files]));
  T := CallLoop(Base, Files, False);
  Emit(Format('row calls SHA-256 %d %d %d', [CallLoop(Base, Files, True), T, Files]));
end;

function InitializeSetup: Boolean;
var
  Hash: PAnsiChar;
  Rounds: Integer;
begin
  Rounds := StrToIntDef(ExpandConstant('{param:rounds|3}'), 3);
  Failures := 0;
  { Loads the DLL, so that no timed call pays for it. }
  GetFileHash(DataPath('big.digests'), Hash, qhMD5);
  try
    BigFile(Rounds);
    { Each pass over the list takes seconds: one is enough. }
    SmallFiles(1);
  except
    Failures := Failures + 1;
    Emit('fail ' + GetExceptionMessage);
  end;
  if Failures = 0 then Emit('done');
  { Nothing to install: the setup ends here. }
  Result := False;
end;
