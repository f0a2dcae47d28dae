; An exception raised by the script in each kind of callback, at each kind of
; report: CheckFileHash's callback at a progress report and at a closing
; report, CheckHashesFromFile's at a progress, a missing-file and an outcome
; report. Each time the script's own try ... except must receive the
; callback's own message; the calling function's local variables and
; arguments (sentinels placed around the call) must be intact; the DLL must
; make no further callback call and must have released the file it was
; reading; and the next calls, and the rest of the setup, must work. The
; host's script engine takes items off its stack when such an exception
; leaves a callback: this case shows that none are taken from the caller.
#include "TestLib.iss"

[Code]
const
  OwnMessage = 'raised by the host test in its callback';
  SentinelInt = 1234567;
  SentinelText = 'sentinel text';
  SentinelSize = 987654321.5;

var
  Calls, RaiseAt: Integer;
  RaisedKind: String;

{ The kind of a list report: progress while a file is read, missing-file
  (Status qsChecking with FileProgress and FileSize 0) or outcome. }
function ListReportKind(FileProgress: Integer; FileSize: Extended; Status: Integer): String;
begin
  if Status <> qsChecking then
    Result := 'outcome'
  else if (FileProgress = 0) and (FileSize = 0) then
    Result := 'missing-file'
  else
    Result := 'progress';
end;

function OnList(Name: PAnsiChar; FileProgress: Integer; FileSize: Extended;
  TotalFiles, FilesDone, Status: Integer): Boolean;
begin
  Calls := Calls + 1;
  if Calls = RaiseAt then begin
    RaisedKind := ListReportKind(FileProgress, FileSize, Status);
    RaiseException(OwnMessage);
  end;
  Result := True;
end;

function OnCheck(Name: PAnsiChar; OverallProgress: Integer; FileSize: Extended;
  FileProgress: Integer): Boolean;
begin
  Calls := Calls + 1;
  if Calls = RaiseAt then begin
    { The victim's progress reports carry its size; a closing report 0. }
    if (FileSize = 0) and (FileProgress = 1000) then
      RaisedKind := 'closing'
    else
      RaisedKind := 'progress';
    RaiseException(OwnMessage);
  end;
  Result := True;
end;

{ A file of three reads that the script can delete afterwards: only when
  the DLL has released it. }
function FreshVictim: String;
begin
  Result := WorkPath('victim.bin');
  FileCopy(DataPath('300000.bin'), Result, False);
end;

procedure CheckReleased(What, Victim: String);
var
  Writer: TFileStream;
begin
  try
    Writer := TFileStream.Create(Victim, fmOpenReadWrite or fmShareExclusive);
    Writer.Free;
    Emit('ok ' + What + ': the file is released');
  except
    Emit('fail ' + What + ': the file is still held: ' + GetExceptionMessage);
  end;
  DeleteFile(Victim);
end;

{ The sentinels: locals declared before and after the call's own, and the
  function's arguments. }
procedure CheckSentinels(What: String; IntBefore, IntAfter, ArgInt: Integer;
  TextBefore, TextAfter, ArgText: String; SizeBefore, SizeAfter: Extended; Flag: Boolean);
begin
  Check(What + ': the caller''s locals and arguments are intact',
    Format('%d %d %d %s|%s|%s %.1f %.1f yes', [SentinelInt, SentinelInt + 1, SentinelInt + 2,
      SentinelText, SentinelText + '2', SentinelText + '3', SentinelSize, SentinelSize + 1]),
    Format('%d %d %d %s|%s|%s %.1f %.1f %s', [IntBefore, IntAfter, ArgInt, TextBefore,
      TextAfter, ArgText, SizeBefore, SizeAfter, YesNo(Flag)]));
end;

procedure CheckHandler(What, Message, Kind: String; Expected: Integer);
begin
  if Pos(OwnMessage, Message) > 0 then
    Emit('ok ' + What + ': the handler receives the callback''s own message')
  else
    Emit('fail ' + What + ': expected the callback''s own message got ' + Message);
  Check(What + ': the report that raised', Kind, RaisedKind);
  CheckInt(What + ': no callback call after the exception', Expected, Calls);
end;

{ The batch's list: the victim (three progress reports and an outcome
  report), then a missing file (a missing-file and an outcome report). }
procedure ListRaises(What, Kind: String; At: Integer; ArgInt: Integer; ArgText: String);
var
  IntBefore: Integer;
  TextBefore: String;
  SizeBefore: Extended;
  List, Victim, Message: String;
  Hash: PAnsiChar;
  Flag: Boolean;
  IntAfter: Integer;
  TextAfter: String;
  SizeAfter: Extended;
begin
  IntBefore := SentinelInt;
  TextBefore := SentinelText;
  SizeBefore := SentinelSize;
  IntAfter := SentinelInt + 1;
  TextAfter := SentinelText + '2';
  SizeAfter := SentinelSize + 1;
  Flag := True;
  Victim := FreshVictim;
  GetFileHash(Victim, Hash, qhSHA256);
  List := WorkPath('raise.sha256');
  SaveStringToFile(List, String(Hash) + ' *victim.bin' + #13#10 +
    String(Hash) + ' *missing.bin' + #13#10, False);
  Calls := 0;
  RaiseAt := At;
  RaisedKind := '';
  Message := '';
  try
    CheckHashesFromFile(List, ExpandConstant('{param:work}'), @OnList, True);
    Emit('fail ' + What + ': expected the exception got the call returning');
  except
    Message := GetExceptionMessage;
  end;
  CheckHandler(What, Message, Kind, At);
  CheckSentinels(What, IntBefore, IntAfter, ArgInt, TextBefore, TextAfter, ArgText,
    SizeBefore, SizeAfter, Flag);
  CheckReleased(What, Victim);
end;

procedure CheckRaises(What, Kind, Name: String; At: Integer; ArgInt: Integer; ArgText: String);
var
  IntBefore: Integer;
  TextBefore: String;
  SizeBefore: Extended;
  Victim, Message: String;
  R: Integer;
  Flag: Boolean;
  IntAfter: Integer;
  TextAfter: String;
  SizeAfter: Extended;
begin
  IntBefore := SentinelInt;
  TextBefore := SentinelText;
  SizeBefore := SentinelSize;
  IntAfter := SentinelInt + 1;
  TextAfter := SentinelText + '2';
  SizeAfter := SentinelSize + 1;
  Flag := True;
  Victim := FreshVictim;
  Calls := 0;
  RaiseAt := At;
  RaisedKind := '';
  Message := '';
  try
    R := CheckFileHash(WorkPath(Name), 'not compared', 50, @OnCheck, qhSHA256);
    Emit('fail ' + What + ': expected the exception got result ' + IntToStr(R));
  except
    Message := GetExceptionMessage;
  end;
  CheckHandler(What, Message, Kind, At);
  CheckSentinels(What, IntBefore, IntAfter, ArgInt, TextBefore, TextAfter, ArgText,
    SizeBefore, SizeAfter, Flag);
  CheckReleased(What, Victim);
end;

{ After all of them: a whole batch and a whole series run as usual. }
procedure CheckNextCalls;
var
  List, Digest: String;
  Hash: PAnsiChar;
begin
  CheckInt('GetFileHash afterwards', qrOK, GetFileHash(DataPath('abc.txt'), Hash, qhSHA256));
  { Copied now: unloading the DLL below frees the text Hash points to. }
  Digest := String(Hash);
  List := WorkPath('after.sha256');
  SaveStringToFile(List, Digest + ' *abc.txt' + #13#10, False);
  Calls := 0;
  RaiseAt := 0;
  CheckHashesFromFile(List, ExpandConstant('{param:data}'), @OnList, True);
  CheckInt('CheckHashesFromFile afterwards: its reports', 2, Calls);
  Check('CheckHashesFromFile afterwards: its log', 'yes', YesNo(FileExists(WorkPath('Hashes.log'))));
  QuorvikResetSeries;
  Calls := 0;
  CheckInt('CheckFileHash afterwards', qrOK,
    CheckFileHash(DataPath('abc.txt'), Digest, 100, @OnCheck, qhSHA256));
  CheckInt('CheckFileHash afterwards: its reports', 1, Calls);
end;

function InitializeSetup(): Boolean;
var
  Outer: Integer;
  OuterText: String;
begin
  Outer := SentinelInt;
  OuterText := SentinelText;
  ListRaises('list, progress report', 'progress', 2, SentinelInt + 2, SentinelText + '3');
  ListRaises('list, outcome report', 'outcome', 4, SentinelInt + 2, SentinelText + '3');
  ListRaises('list, missing-file report', 'missing-file', 5, SentinelInt + 2, SentinelText + '3');
  ListRaises('list, last outcome report', 'outcome', 6, SentinelInt + 2, SentinelText + '3');
  CheckRaises('check, progress report', 'progress', 'victim.bin', 2, SentinelInt + 2, SentinelText + '3');
  CheckRaises('check, closing report', 'closing', 'missing.bin', 1, SentinelInt + 2, SentinelText + '3');
  CheckNextCalls;
  Check('the setup''s own locals at its end', IntToStr(SentinelInt) + ' ' + SentinelText,
    IntToStr(Outer) + ' ' + OuterText);
  Done;
  Result := False;
end;
