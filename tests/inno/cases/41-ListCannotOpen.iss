; A checksum list that cannot be opened has no result code: the DLL ends the
; call with a structured exception (code E0510001), which the script's own
; try ... except must receive, with no callback call and no log, and the
; next call must work.
#include "TestLib.iss"

[Code]
var
  Calls: Integer;

function OnListProgress(Name: PAnsiChar; FileProgress: Integer; FileSize: Extended;
  TotalFiles, FilesDone, Status: Integer): Boolean;
begin
  Calls := Calls + 1;
  Result := True;
end;

procedure CheckUnreadable(What, List: String);
var
  Message, Log: String;
  Raised: Boolean;
begin
  Calls := 0;
  Raised := False;
  { The log would go beside the list. }
  Log := ExtractFilePath(List) + 'Hashes.log';
  DeleteFile(Log);
  try
    CheckHashesFromFile(List, ExpandConstant('{param:data}'), @OnListProgress, True);
  except
    Raised := True;
    Message := GetExceptionMessage;
  end;
  if not Raised then
    Emit('fail ' + What + ': expected an exception got the call returning')
  else if Pos('E0510001', Uppercase(Message)) > 0 then
    Emit('ok ' + What + ' reaches the script as exception E0510001')
  else
    Emit('fail ' + What + ': expected exception E0510001 got ' + Message);
  if Raised then
    Check(What + ': in words', 'the checksum list cannot be opened or read (E0510001)',
      QuorvikFailureText(Message));
  CheckInt(What + ': no callback call', 0, Calls);
  Check(What + ': no Hashes.log', 'no', YesNo(FileExists(Log)));
end;

procedure CheckNextCall;
var
  Hash: PAnsiChar;
begin
  CheckInt('the next call after the exception', qrOK, GetFileHash(DataPath('abc.txt'), Hash, qhMD5));
end;

function InitializeSetup(): Boolean;
var
  Writer: TFileStream;
begin
  CheckUnreadable('a missing list', WorkPath('no-such-list.md5'));
  CheckUnreadable('a list that is a folder', DataPath('folder'));
  SaveStringToFile(WorkPath('held.md5'), 'D41D8CD98F00B204E9800998ECF8427E *empty.bin' + #13#10, False);
  Writer := TFileStream.Create(WorkPath('held.md5'), fmOpenReadWrite or fmShareDenyWrite);
  try
    CheckUnreadable('a list held open for writing', WorkPath('held.md5'));
  finally
    Writer.Free;
  end;
  CheckNextCall;
  Done;
  Result := False;
end;
