; End-to-end figures inside the real host, all from one setup run:
;   - one large file in the page cache: GetFileHash against the host's own
;     GetMD5OfFile, GetSHA1OfFile and GetSHA256OfFile (SHA-512 on its own);
;     the digest pass's reads alone (QuorvikProbe.dll), which splits
;     GetFileHash's time into reading and hashing; CheckFileHash with a
;     counting callback beside GetFileHash, and the bare cost of a host
;     callback of the same shape, which leaves the DLL's own share of a
;     progress report;
;   - many small files and a few large ones: CheckHashesFromFileExW with
;     Threads 0 and 1 against CheckHashesFromFileW (and, for the small
;     files, the script loop), with WriteLog and a counting callback;
;   - many small files: CheckHashesFromFile with a counting callback, with
;     and without WriteLog, against a script loop that makes the same checks
;     with GetSHA256OfFile; the same over a list whose names differ from the
;     disk in letter case; the digest calls alone in a bare loop; the bare
;     cost of a list progress callback; the floor under a batch (the
;     probe's open, reads and close of each file) and what the log of as
;     many lines costs (time stamps, lines, the save).
;
; Run by scripts/bench-host.sh, which makes the fixtures and passes
;   /out=FILE    the figures, one line each (see bench-host.sh), then "done"
;   /data=DIR    big.bin and its digests in big.digests (type HEX per line);
;                small\, small.sha256 (names as on disk) and upper.sha256
;                (the same names in upper case); probe\, where the probe
;                saves its log; large\ with large.md5 and large.sha256
;   /rounds=N    timed runs of each contender, alternating; the best counts
;   /pairs=N     turns of GetFileHash and CheckFileHash, and of the read
;                loop without and with bare reports, on the large file
;   /mode=M      time (default): every figure; big, small, upper or
;                ahead: the figures of the large file, of the small files,
;                of the list in the wrong letter case or of the workers
;                alone; batch, plain, loop
;                or idle: one CheckHashesFromFile with WriteLog (batch) or
;                without (plain) over small.sha256, one script loop over it,
;                or nothing, for counting system calls
; Times come from QueryPerformanceCounter, in microseconds.
#include "Quorvik.iss"

[Setup]
AppName=Quorvik host benchmark
AppVersion=1
CreateAppDir=no
Uninstallable=no
PrivilegesRequired=lowest
OutputBaseFilename=setup

[Files]
Source: "{#ProbeDll}"; DestName: "QuorvikProbe.dll"; Flags: dontcopy

[Code]
function QueryPerformanceCounter(var Count: Int64): BOOL;
  external 'QueryPerformanceCounter@kernel32.dll stdcall';
function QueryPerformanceFrequency(var Frequency: Int64): BOOL;
  external 'QueryPerformanceFrequency@kernel32.dll stdcall';

function ProbeReadLoop(FileName: PAnsiChar): Integer;
  external 'ProbeReadLoop@files:QuorvikProbe.dll stdcall delayload';
function ProbeReadLoopReporting(FileName: PAnsiChar; Callback: TCheckProgress): Integer;
  external 'ProbeReadLoopReporting@files:QuorvikProbe.dll stdcall delayload';
function ProbeCheckCalls(Callback: TCheckProgress; Count: Integer): Integer;
  external 'ProbeCheckCalls@files:QuorvikProbe.dll stdcall delayload';
function ProbeListCalls(Callback: TListProgress; Count: Integer): Integer;
  external 'ProbeListCalls@files:QuorvikProbe.dll stdcall delayload';
function ProbeReadFiles(Base: PAnsiChar; Count: Integer): Integer;
  external 'ProbeReadFiles@files:QuorvikProbe.dll stdcall delayload';
function ProbeStamps(Count: Integer): Integer;
  external 'ProbeStamps@files:QuorvikProbe.dll stdcall delayload';
function ProbeLogLines(Count: Integer): Integer;
  external 'ProbeLogLines@files:QuorvikProbe.dll stdcall delayload';
function ProbeSaveLog(ListFileName: PAnsiChar; Count: Integer): Integer;
  external 'ProbeSaveLog@files:QuorvikProbe.dll stdcall delayload';

const
  { Calls of each bare callback timed by the probe. }
  BareCalls = 20000;

var
  Failures: Integer;
  Frequency: Int64;
  Rounds, Pairs: Integer;
  { What the counting callbacks count. }
  Reports, Outcomes, OutcomesOk: Integer;
  { The reports of the last CheckFileHash. }
  CheckReports: Integer;

procedure Emit(Line: String);
begin
  SaveStringToFile(ExpandConstant('{param:out}'), Line + #13#10, True);
end;

procedure Fail(What: String);
begin
  Failures := Failures + 1;
  Emit('fail ' + What);
end;

function DataPath(Name: String): String;
begin
  Result := ExpandConstant('{param:data}') + '\' + Name;
end;

{ A wrong digest makes every figure worthless: say so in the output. }
procedure Expect(What, Expected, Got: String);
begin
  if CompareText(Expected, Got) <> 0 then
    Fail(What + ': expected ' + Expected + ' got ' + Got);
end;

function Now: Int64;
begin
  QueryPerformanceCounter(Result);
end;

function Micros(Start: Int64): Int64;
begin
  Result := (Now - Start) * 1000000 div Frequency;
end;

{ Every timed run is written out as a sample, for the spread. }
function Best(What: String; Current, Measured: Int64): Int64;
begin
  Emit('sample ' + What + ' ' + IntToStr(Measured));
  if (Current < 0) or (Measured < Current) then Result := Measured else Result := Current;
end;

function Us(Value: Int64): String;
begin
  Result := IntToStr(Value);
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

function OnCheckProgress(Name: PAnsiChar; OverallProgress: Integer;
  FileSize: Extended; FileProgress: Integer): Boolean;
begin
  Reports := Reports + 1;
  Result := True;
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

function OnListProgressW(Name: String; FileProgress: Integer; FileSize: Extended;
  TotalFiles, FilesDone, Status: Integer): Boolean;
begin
  if Status <> qsChecking then begin
    Outcomes := Outcomes + 1;
    if Status = qrOK then OutcomesOk := OutcomesOk + 1;
  end;
  Result := True;
end;

function TimeGetFileHash(HashType: Integer; What: String): Int64;
var
  Name: String;
  Hash: PAnsiChar;
  Start: Int64;
  R: Integer;
begin
  Name := DataPath('big.bin');
  Start := Now;
  R := GetFileHash(Name, Hash, HashType);
  Result := Micros(Start);
  if R <> qrOK then Fail(What + ': GetFileHash gave ' + IntToStr(R));
  Expect(What + ' GetFileHash', BigDigest(HashType), String(Hash));
end;

{ Weight 100: every call is a whole series, so the overall progress starts
  from 0 each time. }
function TimeCheckFileHash(HashType: Integer; What: String): Int64;
var
  Start: Int64;
  R: Integer;
  Name, Expected: String;
begin
  Name := DataPath('big.bin');
  Expected := BigDigest(HashType);
  Reports := 0;
  Start := Now;
  R := CheckFileHash(Name, Expected, 100, @OnCheckProgress, HashType);
  Result := Micros(Start);
  CheckReports := Reports;
  if R <> qrOK then Fail(What + ': CheckFileHash gave ' + IntToStr(R));
end;

{ One timed built-in call per hash type (they take seconds); the digest is
  checked as well, so that both sides hash the same bytes. }
function TimeBuiltIn(HashType: Integer; What: String): Int64;
var
  Start: Int64;
  Digest: String;
begin
  Start := Now;
  case HashType of
    qhMD5: Digest := GetMD5OfFile(DataPath('big.bin'));
    qhSHA1: Digest := GetSHA1OfFile(DataPath('big.bin'));
    qhSHA256: Digest := GetSHA256OfFile(DataPath('big.bin'));
  end;
  Result := Micros(Start);
  Expect(What + ' built-in', BigDigest(HashType), Digest);
end;

{ GetFileHash and CheckFileHash take turns, Pairs times: the best of each
  and, for the cost of a report, every turn's difference (the table takes
  their median, which a moment's load on the machine moves less than a
  difference of two best times). }
procedure BigFileAlgorithm(HashType: Integer; What: String);
var
  I: Integer;
  Get, Check, BuiltIn, OneGet, OneCheck: Int64;
begin
  Get := -1;
  Check := -1;
  for I := 1 to Pairs do begin
    OneGet := TimeGetFileHash(HashType, What);
    OneCheck := TimeCheckFileHash(HashType, What);
    Get := Best('GetFileHash/' + What, Get, OneGet);
    Check := Best('CheckFileHash/' + What, Check, OneCheck);
    Emit('pair check/' + What + ' ' + Us(OneCheck - OneGet));
  end;
  if HashType = qhSHA512 then
    Emit('file ' + What + ' ' + Us(Get) + ' -')
  else begin
    BuiltIn := TimeBuiltIn(HashType, What);
    Emit('file ' + What + ' ' + Us(Get) + ' ' + Us(BuiltIn));
  end;
  Emit('check ' + What + ' ' + Us(Check) + ' ' + Us(Get) + ' ' + IntToStr(CheckReports));
end;

{ The pass's reads alone, and with a bare report after each, take turns:
  the best of the first is GetFileHash's reading, the median difference
  what a report of that shape costs the host amid the reads. }
procedure BigFile;
var
  I, Reads: Integer;
  Start, T, Read, OneRead, OneReporting: Int64;
begin
  Read := -1;
  Reads := 0;
  for I := 1 to Pairs do begin
    Start := Now;
    Reads := ProbeReadLoop(DataPath('big.bin'));
    OneRead := Micros(Start);
    Start := Now;
    if ProbeReadLoopReporting(DataPath('big.bin'), @OnCheckProgress) <> Reads then
      Fail('the reporting read loop');
    OneReporting := Micros(Start);
    Read := Best('read-loop', Read, OneRead);
    Emit('pair reporting ' + Us(OneReporting - OneRead));
  end;
  if Reads <= 0 then Fail('the read loop could not open big.bin');
  Emit('read ' + Us(Read) + ' ' + IntToStr(Reads));
  BigFileAlgorithm(qhMD5, 'MD5');
  BigFileAlgorithm(qhSHA1, 'SHA-1');
  BigFileAlgorithm(qhSHA256, 'SHA-256');
  BigFileAlgorithm(qhSHA512, 'SHA-512');
  T := -1;
  for I := 1 to Rounds do begin
    Start := Now;
    if ProbeCheckCalls(@OnCheckProgress, BareCalls) <> BareCalls then Fail('bare check callback');
    T := Best('bare-check', T, Micros(Start));
  end;
  Emit('bare check ' + IntToStr(BareCalls) + ' ' + Us(T));
end;

{ The same checks as CheckHashesFromFile in a script loop with the host's
  built-in: every "HEX *name" line of the list, hashed and compared
  ignoring case. }
function ScriptLoop(List, Base: String; var Ok: Integer): Int64;
var
  Lines: TArrayOfString;
  I, P: Integer;
  Start: Int64;
begin
  Ok := 0;
  Start := Now;
  LoadStringsFromFile(List, Lines);
  for I := 0 to GetArrayLength(Lines) - 1 do begin
    P := Pos(' *', Lines[I]);
    if P > 0 then
      if CompareText(Copy(Lines[I], 1, P - 1),
                     GetSHA256OfFile(Base + '\' + Copy(Lines[I], P + 2, Length(Lines[I])))) = 0 then
        Ok := Ok + 1;
  end;
  Result := Micros(Start);
end;

function TimeBatch(List, Base: String; WriteLog: Boolean; Files: Integer): Int64;
var
  Start: Int64;
begin
  Outcomes := 0;
  OutcomesOk := 0;
  Start := Now;
  CheckHashesFromFile(List, Base, @OnListProgress, WriteLog);
  Result := Micros(Start);
  if (Outcomes <> Files) or (OutcomesOk <> Files) then
    Fail(Format('CheckHashesFromFile on %s: %d outcomes, %d OK, %d files', [List,
      Outcomes, OutcomesOk, Files]));
end;

function TimeLoop(List, Base: String; Files: Integer): Int64;
var
  Ok: Integer;
begin
  Result := ScriptLoop(List, Base, Ok);
  if Ok <> Files then Fail(Format('script loop on %s: %d OK of %d files', [List, Ok, Files]));
end;

{ The digest calls alone: one SHA-256 per file of small\ by the built-in
  or by GetFileHash, names made from the index (the fixtures are f00000.bin
  and on), nothing compared. It tells the cost of a call from that of the
  script or the batch around it. }
function CallLoop(Base: String; Files: Integer; Ours: Boolean): Int64;
var
  Hash: PAnsiChar;
  I: Integer;
  Start: Int64;
  Digest: String;
begin
  Start := Now;
  for I := 0 to Files - 1 do begin
    if Ours then
      GetFileHash(Base + Format('\f%.5d.bin', [I]), Hash, qhSHA256)
    else
      Digest := GetSHA256OfFile(Base + Format('\f%.5d.bin', [I]));
  end;
  Result := Micros(Start);
end;

{ The floor under a batch: the probe opens, reads and closes each file. }
function TimeFloor(Base: String; Files: Integer): Int64;
var
  Start: Int64;
begin
  Start := Now;
  if ProbeReadFiles(Base, Files) <> Files then Fail('the floor');
  Result := Micros(Start);
end;

function ListFiles(List: String): Integer;
var
  Lines: TArrayOfString;
begin
  LoadStringsFromFile(List, Lines);
  Result := GetArrayLength(Lines);
end;

procedure SmallFiles;
var
  List, Base: String;
  I, Files: Integer;
  Plain, Logged, Loop, Ours, BuiltIn, Floor, Start, T: Int64;
begin
  List := DataPath('small.sha256');
  Base := DataPath('small');
  Files := ListFiles(List);
  Plain := -1;
  Logged := -1;
  Loop := -1;
  Ours := -1;
  BuiltIn := -1;
  Floor := -1;
  for I := 1 to Rounds do begin
    Logged := Best('batch+log', Logged, TimeBatch(List, Base, True, Files));
    Loop := Best('script-loop', Loop, TimeLoop(List, Base, Files));
    Plain := Best('batch', Plain, TimeBatch(List, Base, False, Files));
    Ours := Best('GetFileHash-calls', Ours, CallLoop(Base, Files, True));
    BuiltIn := Best('built-in-calls', BuiltIn, CallLoop(Base, Files, False));
    Floor := Best('floor', Floor, TimeFloor(Base, Files));
  end;
  Emit('floor ' + IntToStr(Files) + ' ' + Us(Floor));
  Emit(Format('list disk-case %s %s %d', [Us(Plain), Us(Loop), Files]));
  Emit(Format('list disk-case+log %s %s %d', [Us(Logged), Us(Loop), Files]));
  Emit(Format('calls SHA-256 %s %s %d', [Us(Ours), Us(BuiltIn), Files]));
  T := -1;
  for I := 1 to Rounds do begin
    Start := Now;
    if ProbeListCalls(@OnListProgress, BareCalls) <> BareCalls then Fail('bare list callback');
    T := Best('bare-list', T, Micros(Start));
  end;
  Emit('bare list ' + IntToStr(BareCalls) + ' ' + Us(T));
  T := -1;
  for I := 1 to Rounds do begin
    Start := Now;
    ProbeStamps(Files);
    T := Best('stamps', T, Micros(Start));
  end;
  Emit('stamps ' + IntToStr(Files) + ' ' + Us(T));
  T := -1;
  for I := 1 to Rounds do begin
    Start := Now;
    if ProbeLogLines(Files) <> Files then Fail('log lines');
    T := Best('log-lines', T, Micros(Start));
  end;
  Emit('loglines ' + IntToStr(Files) + ' ' + Us(T));
  T := -1;
  for I := 1 to Rounds do begin
    Start := Now;
    if ProbeSaveLog(DataPath('probe\list.sha256'), Files) <> Files then Fail('log save');
    T := Best('log-save', T, Micros(Start));
  end;
  Emit('logsave ' + IntToStr(Files) + ' ' + Us(T));
end;

{ The list whose names differ from the disk in letter case: every lookup
  is a search of the folder. Each pass takes long: once is enough to show
  the difference. }
procedure WrongCase;
var
  Upper, Base: String;
  Files: Integer;
  Logged, Loop: Int64;
begin
  Upper := DataPath('upper.sha256');
  Base := DataPath('small');
  Files := ListFiles(Upper);
  Logged := TimeBatch(Upper, Base, True, Files);
  Loop := TimeLoop(Upper, Base, Files);
  Emit(Format('list upper-case+log %s %s %d', [Us(Logged), Us(Loop), Files]));
end;

{ One wide batch with WriteLog and the counting callback: Threads -1 is
  CheckHashesFromFileW, any other value CheckHashesFromFileExW with it. }
function TimeWide(List, Base: String; Threads, Files: Integer): Int64;
var
  Start: Int64;
  R: Integer;
begin
  Outcomes := 0;
  OutcomesOk := 0;
  Start := Now;
  if Threads < 0 then
    R := CheckHashesFromFileW(List, Base, @OnListProgressW, True)
  else
    R := CheckHashesFromFileExW(List, Base, @OnListProgressW, True, Threads);
  Result := Micros(Start);
  if (R <> 0) or (Outcomes <> Files) or (OutcomesOk <> Files) then
    Fail(Format('wide batch (Threads %d) on %s: result %d, %d outcomes, %d OK, %d files', [Threads,
      List, R, Outcomes, OutcomesOk, Files]));
end;

{ CheckHashesFromFileW, CheckHashesFromFileExW with Threads 1 and with
  Threads 0 and, with Small, the script loop and the floor (the probe's
  open, reads and close of each file), taking turns, Rounds times: the best
  of each, and each round's times on a line of their own, so that ratios
  can be taken within a round, when the machine's load was much the same
  for all. The order moves by one each round: none always runs first, or
  right after the same other. }
procedure AheadRow(What, List, Base: String; Small: Boolean);
var
  I, K, Files, Count: Integer;
  Times, Bests: array[0..4] of Int64;
  Names: array[0..4] of String;
begin
  Files := ListFiles(List);
  Names[0] := 'wide/';
  Names[1] := 'threads1/';
  Names[2] := 'threads0/';
  Names[3] := 'loop/';
  Names[4] := 'floor/';
  Count := 3;
  if Small then Count := 5;
  for K := 0 to Count - 1 do Bests[K] := -1;
  for I := 1 to Rounds do begin
    for K := 0 to Count - 1 do
      case (I + K) mod Count of
        0: Times[0] := TimeWide(List, Base, -1, Files);
        1: Times[1] := TimeWide(List, Base, 1, Files);
        2: Times[2] := TimeWide(List, Base, 0, Files);
        3: Times[3] := TimeLoop(List, Base, Files);
        4: Times[4] := TimeFloor(Base, Files);
      end;
    for K := 0 to Count - 1 do Bests[K] := Best(Names[K] + What, Bests[K], Times[K]);
    if Small then
      Emit(Format('turn %s %s %s %s %s %s', [What, Us(Times[0]), Us(Times[1]), Us(Times[2]),
        Us(Times[3]), Us(Times[4])]))
    else
      Emit(Format('turn %s %s %s %s - -', [What, Us(Times[0]), Us(Times[1]), Us(Times[2])]));
  end;
  Emit(Format('ahead %s %s %s %s %d', [What, Us(Bests[0]), Us(Bests[1]), Us(Bests[2]), Files]));
  if Small then
    Emit(Format('aheadpeers %s %s %s', [What, Us(Bests[3]), Us(Bests[4])]));
end;

{ The same contenders over the small files in slices of SliceFiles (lists
  small-sliceK.sha256, K from 0), all taking turns on each slice before the
  next: a round is the sum over the slices, all of it run within seconds of
  its peers' runs. Under Wine the cost of an open moves by a factor of two
  or three with the machine's load (a busy machine wakes a thread sooner),
  and that load can change within a round of whole lists. }
procedure SlicedRow(What, Base: String; Slices, SliceFiles: Integer);
var
  I, K, S: Integer;
  List: String;
  Times, Sums, Bests: array[0..4] of Int64;
  Names: array[0..4] of String;
begin
  Names[0] := 'wide/';
  Names[1] := 'threads1/';
  Names[2] := 'threads0/';
  Names[3] := 'loop/';
  Names[4] := 'floor/';
  for K := 0 to 4 do Bests[K] := -1;
  for I := 1 to Rounds do begin
    for K := 0 to 4 do Sums[K] := 0;
    for S := 0 to Slices - 1 do begin
      List := DataPath(Format('small-slice%d.sha256', [S]));
      for K := 0 to 4 do
        case (I + S + K) mod 5 of
          0: Times[0] := TimeWide(List, Base, -1, SliceFiles);
          1: Times[1] := TimeWide(List, Base, 1, SliceFiles);
          2: Times[2] := TimeWide(List, Base, 0, SliceFiles);
          3: Times[3] := TimeLoop(List, Base, SliceFiles);
          4: Times[4] := TimeFloor(Base, SliceFiles);
        end;
      for K := 0 to 4 do Sums[K] := Sums[K] + Times[K];
    end;
    for K := 0 to 4 do Bests[K] := Best(Names[K] + What, Bests[K], Sums[K]);
    Emit(Format('turn %s %s %s %s %s %s', [What, Us(Sums[0]), Us(Sums[1]), Us(Sums[2]),
      Us(Sums[3]), Us(Sums[4])]));
  end;
  Emit(Format('ahead %s %s %s %s %d', [What, Us(Bests[0]), Us(Bests[1]), Us(Bests[2]),
    Slices * SliceFiles]));
  Emit(Format('aheadpeers %s %s %s', [What, Us(Bests[3]), Us(Bests[4])]));
end;

procedure ReadAhead;
begin
  AheadRow('small', DataPath('small.sha256'), DataPath('small'), True);
  SlicedRow('small/sliced', DataPath('small'), 10, 1000);
  AheadRow('large/MD5', DataPath('large.md5'), DataPath('large'), False);
  AheadRow('large/SHA-256', DataPath('large.sha256'), DataPath('large'), False);
end;

{ One piece of work alone, for counting its system calls from outside. }
procedure CountedRun(Mode: String);
var
  List, Base: String;
  Files: Integer;
begin
  List := DataPath('small.sha256');
  Base := DataPath('small');
  Files := ListFiles(List);
  if Mode = 'batch' then
    TimeBatch(List, Base, True, Files)
  else if Mode = 'plain' then
    TimeBatch(List, Base, False, Files)
  else if Mode = 'loop' then
    TimeLoop(List, Base, Files)
  else if Mode <> 'idle' then
    Fail('unknown mode ' + Mode);
end;

function InitializeSetup: Boolean;
var
  Hash: PAnsiChar;
  Mode: String;
begin
  Rounds := StrToIntDef(ExpandConstant('{param:rounds|5}'), 5);
  Pairs := StrToIntDef(ExpandConstant('{param:pairs|15}'), 15);
  Mode := ExpandConstant('{param:mode|time}');
  Failures := 0;
  QueryPerformanceFrequency(Frequency);
  { Loads both DLLs in every mode, so that no timed or counted work pays
    for it. }
  GetFileHash(DataPath('big.digests'), Hash, qhMD5);
  ProbeReadLoop(DataPath('big.digests'));
  try
    if (Mode = 'time') or (Mode = 'big') then BigFile;
    if (Mode = 'time') or (Mode = 'small') then SmallFiles;
    if (Mode = 'time') or (Mode = 'upper') then WrongCase;
    if (Mode = 'time') or (Mode = 'ahead') then ReadAhead;
    if (Mode <> 'time') and (Mode <> 'big') and (Mode <> 'small') and (Mode <> 'upper') and
       (Mode <> 'ahead') then
      CountedRun(Mode);
  except
    Fail(GetExceptionMessage);
  end;
  if Failures = 0 then Emit('done');
  { Nothing to install: the setup ends here. }
  Result := False;
end;
