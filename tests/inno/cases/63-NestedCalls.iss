; Calls of every export made from inside a batch's callback, at an outcome
; report and at a progress report in the middle of a file: the outer
; batch's reports, result and Hashes.log must be exactly those of the same
; batch run without them. Both batch exports are tried as the outer call.
#include "TestLib.iss"
#include "WideLib.isi"

[Code]
var
  Nesting: Boolean;
  Outer: TStringList;

procedure Inner;
var
  Hash: PAnsiChar;
begin
  CheckHashesFromFileW(WorkPath('inner\inner.sha256'), WorkPath('inner'), nil, True);
  CheckHashesFromFile(WorkPath('inner\inner.sha256'), WorkPath('inner'), nil, True);
  GetFileHashW(WorkPath('inner\b.txt'), Hash, 4, nil);
  GetFileHash(WorkPath('inner\b.txt'), Hash, 4);
  CheckFileHashW(WorkPath('inner\b.txt'), 'x', 0, nil, 4);
end;

procedure Report(Name: String; FileProgress: Integer; FileSize: Extended;
  FilesDone, Status: Integer);
begin
  Outer.Add(Format('%s %d %s %d %d', [Name, FileProgress, SizeText(FileSize), FilesDone, Status]));
  { An outcome report, and the second progress report of the large file. }
  if Nesting and ((Status <> qsChecking) or (FileProgress = 874)) then
    Inner;
end;

function OnWide(Name: String; FileProgress: Integer; FileSize: Extended;
  TotalFiles, FilesDone, Status: Integer): Boolean;
begin
  Report(Name, FileProgress, FileSize, FilesDone, Status);
  Result := True;
end;

function OnAnsi(Name: PAnsiChar; FileProgress: Integer; FileSize: Extended;
  TotalFiles, FilesDone, Status: Integer): Boolean;
begin
  Report(String(Name), FileProgress, FileSize, FilesDone, Status);
  Result := True;
end;

{ The outer batch's reports, result and log lines without their stamps. }
function RunOuter(Wide, Nested: Boolean): String;
var
  Log: TArrayOfString;
  I: Integer;
begin
  Outer.Clear;
  Nesting := Nested;
  if Wide then
    Outer.Add('result ' + IntToStr(CheckHashesFromFileW(WorkPath('outer\outer.sha256'),
      WorkPath('outer'), @OnWide, True)))
  else
    CheckHashesFromFile(WorkPath('outer\outer.sha256'), WorkPath('outer'), @OnAnsi, True);
  LoadStringsFromFile(WorkPath('outer\Hashes.log'), Log);
  for I := 0 to GetArrayLength(Log) - 1 do
    Outer.Add(Copy(Log[I], Pos(']:', Log[I]), Length(Log[I])));
  Result := Outer.Text;
end;

function InitializeSetup(): Boolean;
var
  Alone, Nested: String;
  Wide: Boolean;
  Kind: Integer;
begin
  Outer := TStringList.Create;
  ForceDirectories(WorkPath('outer'));
  ForceDirectories(WorkPath('inner'));
  SaveStringToFile(WorkPath('outer\a.txt'), 'abc', False);
  SaveStringToFile(WorkPath('outer\big.bin'), StringOfChar('q', 300000), False);
  SaveStringToFile(WorkPath('inner\b.txt'), 'other', False);
  SaveStringToFile(WorkPath('outer\outer.sha256'),
    'BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD *a.txt' + #13#10 +
    'BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD *big.bin' + #13#10 +
    'BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD *gone.txt' + #13#10, False);
  SaveStringToFile(WorkPath('inner\inner.sha256'),
    'BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD *b.txt' + #13#10 +
    'BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD *none.txt' + #13#10, False);
  for Kind := 0 to 1 do begin
    Wide := Kind = 0;
    Alone := RunOuter(Wide, False);
    Nested := RunOuter(Wide, True);
    if Wide then
      Check('CheckHashesFromFileW as the outer call, calls from its callback change nothing',
        Alone, Nested)
    else
      Check('CheckHashesFromFile as the outer call, calls from its callback change nothing',
        Alone, Nested);
    { 8 reports and 4 log lines, and the wide batch's result. }
    if Wide then
      CheckInt('reports, result and log lines of the outer batch', 13, Outer.Count)
    else
      CheckInt('reports and log lines of the outer batch', 12, Outer.Count);
  end;
  Outer.Free;
  Done;
  Result := False;
end;
