; An exception raised in the callback of each wide export, at a progress
; report, at a missing-file report and at an outcome report: the caller's
; try ... except gets the callback's own message, the caller's locals keep
; their values, and the next call works.
#include "TestLib.iss"
#include "WideLib.isi"

[Code]
var
  RaiseAt: Integer;  { 1 a progress report, 2 a missing-file report, 3 an outcome report }

function RaisingList(Name: String; FileProgress: Integer; FileSize: Extended;
  TotalFiles, FilesDone, Status: Integer): Boolean;
begin
  if (RaiseAt = 1) and (Status = qsChecking) and (FileSize > 0) then
    RaiseException('raised at a progress report of ' + Name);
  if (RaiseAt = 2) and (Status = qsChecking) and (FileSize = 0) and (FileProgress = 0) then
    RaiseException('raised at a missing-file report of ' + Name);
  if (RaiseAt = 3) and (Status <> qsChecking) then
    RaiseException('raised at an outcome report of ' + Name);
  Result := True;
end;

function RaisingCheck(Name: String; OverallProgress: Integer; FileSize: Extended;
  FileProgress: Integer): Boolean;
begin
  RaiseException('raised at a progress report of ' + Name);
  Result := True;
end;

function GoOnCheck(Name: String; OverallProgress: Integer; FileSize: Extended;
  FileProgress: Integer): Boolean;
begin
  Result := True;
end;

procedure ListRaises(At: Integer; ListName, Want: String);
var
  Before, After: Integer;
  Sentinel: String;
  Got: String;
begin
  Before := 1234567;
  After := -7654321;
  Sentinel := 'sentinel';
  RaiseAt := At;
  Got := 'no exception';
  try
    Before := CheckHashesFromFileW(WorkPath(ListName), WorkPath(''), @RaisingList, True);
  except
    Got := GetExceptionMessage;
  end;
  Check('CheckHashesFromFileW, exception at report kind ' + IntToStr(At), Want, Got);
  Check('the caller''s locals after it', '1234567 -7654321 sentinel',
    Format('%d %d %s', [Before, After, Sentinel]));
  RaiseAt := 0;
  CheckInt('the next batch', 0, CheckHashesFromFileW(WorkPath('ok.sha256'), WorkPath(''),
    @RaisingList, False));
end;

procedure FileRaises(What: String);
var
  Before: Integer;
  Sentinel, Got: String;
  Hash: PAnsiChar;
begin
  Before := 1234567;
  Sentinel := 'sentinel';
  Got := 'no exception';
  try
    if What = 'GetFileHashW' then
      Before := GetFileHashW(WorkPath('a.txt'), Hash, 4, @RaisingCheck)
    else
      Before := CheckFileHashW(WorkPath('a.txt'), 'x', 100, @RaisingCheck, 4);
  except
    Got := GetExceptionMessage;
  end;
  Check(What + ', exception at a progress report', 'raised at a progress report of a.txt', Got);
  Check('the caller''s locals after it', '1234567 sentinel', Format('%d %s', [Before, Sentinel]));
  if What = 'GetFileHashW' then
    CheckInt('the next call', 0, GetFileHashW(WorkPath('a.txt'), Hash, 4, @GoOnCheck))
  else
    CheckInt('the next call', qrMismatch, CheckFileHashW(WorkPath('a.txt'), 'x', 100,
      @GoOnCheck, 4));
end;

function InitializeSetup(): Boolean;
begin
  SaveStringToFile(WorkPath('a.txt'), 'abc', False);
  SaveStringToFile(WorkPath('ok.sha256'),
    'BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD  a.txt' + #13#10, False);
  SaveStringToFile(WorkPath('gone.sha256'),
    'BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD  gone.txt' + #13#10, False);
  ListRaises(1, 'ok.sha256', 'raised at a progress report of a.txt');
  ListRaises(2, 'gone.sha256', 'raised at a missing-file report of gone.txt');
  ListRaises(3, 'ok.sha256', 'raised at an outcome report of a.txt');
  FileRaises('GetFileHashW');
  FileRaises('CheckFileHashW');
  Done;
  Result := False;
end;
