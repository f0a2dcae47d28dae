; CheckHashesFromFileExW in the real host: with Threads 1, 2, 0 and 5 the
; callback gets exactly the reports of CheckHashesFromFileW, in the same
; order with the same figures, the result is the same and so are the lines
; of Hashes.log behind their time stamps; also when the callback stops the
; batch at a progress report or at a missing-file report. An exception
; raised in the callback reaches the caller's try ... except through the
; include file's function, the caller's locals intact; a negative Threads
; gives qbBadThreads without any report.
#include "TestLib.iss"

[Code]
var
  Reports: TStringList;
  StopAt, RaiseAt: Integer;

function OnList(Name: String; FileProgress: Integer; FileSize: Extended;
  TotalFiles, FilesDone, Status: Integer): Boolean;
begin
  Reports.Add(Format('%s|%d|%s|%d|%d|%d', [Name, FileProgress, SizeText(FileSize), TotalFiles,
    FilesDone, Status]));
  if Reports.Count = RaiseAt then
    RaiseException('raised at report ' + IntToStr(RaiseAt));
  Result := Reports.Count <> StopAt;
end;

{ The lines of Hashes.log from behind their time stamps, joined. }
function LogText: String;
var
  Lines: TArrayOfString;
  I: Integer;
begin
  Result := '';
  if not LoadStringsFromFile(WorkPath('Hashes.log'), Lines) then begin
    Result := 'no log';
    Exit;
  end;
  for I := 0 to GetArrayLength(Lines) - 1 do
    Result := Result + Copy(Lines[I], Pos(']:', Lines[I]), Length(Lines[I])) + #10;
  DeleteFile(WorkPath('Hashes.log'));
end;

{ One batch: its result, its reports and its log as one text. Threads -100:
  CheckHashesFromFileW. }
function Batch(Threads: Integer): String;
var
  Got: Integer;
begin
  Reports.Clear;
  if Threads = -100 then
    Got := CheckHashesFromFileW(WorkPath('files.sha256'), WorkPath(''), @OnList, True)
  else
    Got := CheckHashesFromFileExW(WorkPath('files.sha256'), WorkPath(''), @OnList, True, Threads);
  Result := 'result ' + IntToStr(Got) + #10 + Reports.Text + LogText;
end;

procedure SameAsSequential(What: String);
var
  Want: String;
begin
  Want := Batch(-100);
  Check(What + ', Threads 1', Want, Batch(1));
  Check(What + ', Threads 2', Want, Batch(2));
  Check(What + ', Threads 0', Want, Batch(0));
  Check(What + ', Threads 5', Want, Batch(5));
end;

procedure RaisesThroughTheFunction;
var
  Before, After: Integer;
  Sentinel, Got: String;
begin
  Before := 1234567;
  After := -7654321;
  Sentinel := 'sentinel';
  RaiseAt := 5;
  Reports.Clear;
  Got := 'no exception';
  try
    Before := CheckHashesFromFileExW(WorkPath('files.sha256'), WorkPath(''), @OnList, True, 0);
  except
    Got := GetExceptionMessage;
  end;
  RaiseAt := 0;
  Check('an exception at report 5 with workers', 'raised at report 5', Got);
  Check('the caller''s locals after it', '1234567 -7654321 sentinel',
    Format('%d %d %s', [Before, After, Sentinel]));
  Check('no log after it', 'no log', LogText);
end;

procedure AddEntry(var List: String; Name, Content: String; Intact: Boolean);
var
  Hash: PAnsiChar;
  Digest: String;
begin
  Digest := 'BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD';
  if Content <> '' then begin
    SaveStringToFile(WorkPath(Name), Content, False);
    if Intact and (GetFileHashW(WorkPath(Name), Hash, qhSHA256, nil) = qrOK) then
      Digest := String(Hash);
  end;
  List := List + Digest + '  ' + Name + #13#10;
end;

function InitializeSetup(): Boolean;
var
  List, Big: String;
  I: Integer;
begin
  Reports := TStringList.Create;
  { 200 KiB: two reads; doubled, four; tripled, five. }
  Big := 'quorvik reads ahead' + #13#10;
  for I := 1 to 13 do
    Big := Big + Big;
  List := '';
  AddEntry(List, 'a.txt', 'abc', True);
  AddEntry(List, 'big1.txt', Big, True);
  AddEntry(List, 'gone.txt', '', True);
  AddEntry(List, 'big2.txt', Big + Big, False);
  AddEntry(List, 'b.txt', 'b', True);
  AddEntry(List, 'big3.txt', Big + Big + Big, True);
  AddEntry(List, 'c.txt', 'c', False);
  SaveStringToFile(WorkPath('files.sha256'), List, False);

  SameAsSequential('every report and the log');
  StopAt := 4;  { a progress report of big1.txt }
  SameAsSequential('a stop at a progress report');
  StopAt := 0;
  Batch(-100);
  for I := 0 to Reports.Count - 1 do
    if Pos('gone.txt|0|0|', Reports[I]) = 1 then
      StopAt := I + 1;
  CheckInt('the missing-file report is found', 1, Ord(StopAt > 0));
  SameAsSequential('a stop at the missing-file report');
  StopAt := 0;
  RaisesThroughTheFunction;
  SameAsSequential('the next batches');

  Reports.Clear;
  CheckInt('a negative Threads', qbBadThreads,
    CheckHashesFromFileExW(WorkPath('files.sha256'), WorkPath(''), @OnList, True, -1));
  CheckInt('no report for it', 0, Reports.Count);
  Check('no log for it', 'no log', LogText);
  Done;
  Result := False;
end;
