; An exception raised by the script inside its CheckFileHash callback: the
; script's own handler must receive it with its own message, the DLL must
; have released the file (the script then opens it for writing and deletes
; it), made no further callback call, and counted the file's share into the
; overall progress, and the next call must work.
#include "TestLib.iss"

[Code]
const
  OwnMessage = 'raised by the host test at report 2';
  RaiseAt = 2;

var
  Reports, LastOverall: Integer;
  Armed: Boolean;

function OnCheckProgress(Name: PAnsiChar; OverallProgress: Integer;
  FileSize: Extended; FileProgress: Integer): Boolean;
begin
  Reports := Reports + 1;
  LastOverall := OverallProgress;
  if Armed and (Reports = RaiseAt) then begin
    Armed := False;
    RaiseException(OwnMessage);
  end;
  Result := True;
end;

procedure CheckRaise;
var
  Victim, Message: String;
  Writer: TFileStream;
  R: Integer;
begin
  { A copy of its own: the script deletes it afterwards. 300000 bytes take
    three reads, so the exception leaves the DLL in the middle of the file. }
  Victim := WorkPath('victim.bin');
  FileCopy(DataPath('300000.bin'), Victim, False);
  Reports := 0;
  Armed := True;
  Message := '';
  try
    R := CheckFileHash(Victim, 'not checked', 40, @OnCheckProgress, qhSHA256);
    Emit('fail exception from the callback: expected it in the script got result ' + IntToStr(R));
  except
    Message := GetExceptionMessage;
  end;
  if Pos(OwnMessage, Message) > 0 then
    Emit('ok the script''s handler receives its own exception')
  else
    Emit('fail the script''s handler: expected its own message got ' + Message);
  CheckInt('callback calls, none after the exception', RaiseAt, Reports);

  try
    Writer := TFileStream.Create(Victim, fmOpenReadWrite or fmShareExclusive);
    Writer.Free;
    Emit('ok the checked file can be opened for writing afterwards');
  except
    Emit('fail opening the checked file for writing: ' + GetExceptionMessage);
  end;
  if DeleteFile(Victim) and not FileExists(Victim) then
    Emit('ok the checked file can be deleted')
  else
    Emit('fail deleting the checked file: expected it gone got it still there');
end;

{ The interrupted check still counted its share (40 % of the series), so a
  file of weight 60 read whole completes the series at 1000 per mille. }
procedure CheckNextCall;
var
  R: Integer;
begin
  Reports := 0;
  R := CheckFileHash(DataPath('abc.txt'),
    'BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD',
    60, @OnCheckProgress, qhSHA256);
  CheckInt('the next call''s result', qrOK, R);
  CheckInt('the next call''s reports', 1, Reports);
  CheckInt('the next call''s overall progress, after the interrupted share', 1000, LastOverall);
end;

function InitializeSetup(): Boolean;
begin
  CheckRaise;
  CheckNextCall;
  Done;
  Result := False;
end;
