; A damaged checksum list (one invalid byte after a UTF-8 mark, a zero byte
; with an entry after it) ends the call with exception E0510006, which the
; script's own try ... except receives, with no callback call and the
; earlier log left as it was. A list padded with zeros at its end is read.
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

procedure CheckDamaged(What, List: String);
var
  Message: String;
  Log: AnsiString;
  Raised: Boolean;
begin
  Calls := 0;
  Raised := False;
  try
    CheckHashesFromFile(WorkPath(List), ExpandConstant('{param:data}'), @OnListProgress, True);
  except
    Raised := True;
    Message := GetExceptionMessage;
  end;
  if not Raised then
    Emit('fail ' + What + ': expected an exception got the call returning')
  else
    Check(What + ' reaches the script as exception E0510006',
      'the checksum list is damaged (E0510006)', QuorvikFailureText(Message));
  CheckInt(What + ': no callback call', 0, Calls);
  LoadStringFromFile(WorkPath('Hashes.log'), Log);
  Check(What + ': the earlier log as it was', 'an earlier log', Trim(String(Log)));
end;

function InitializeSetup(): Boolean;
begin
  SaveStringToFile(WorkPath('Hashes.log'), 'an earlier log' + #13#10, False);
  CheckDamaged('invalid UTF-8', 'invalid-utf8.md5');
  CheckDamaged('an entry after a zero byte', 'entry-after-nul.md5');
  Calls := 0;
  CheckHashesFromFile(WorkPath('padded.md5'), ExpandConstant('{param:data}'), @OnListProgress, True);
  CheckInt('a list padded with zeros: its entry checked', 2, Calls);
  Done;
  Result := False;
end;
