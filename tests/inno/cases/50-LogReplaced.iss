; Hashes.log replaced in one step, from a setup script: in links/ the log is
; a symbolic link to a file outside, which must keep its bytes while the new
; log takes the link's place; in held/ the earlier log is held open by the
; script, so the call must end with exception E0510002 and leave that log
; as it was. The checker looks at both folders afterwards.
#include "TestLib.iss"

[Code]
function OnListProgress(Name: PAnsiChar; FileProgress: Integer; FileSize: Extended;
  TotalFiles, FilesDone, Status: Integer): Boolean;
begin
  Result := True;
end;

procedure CheckThroughLink;
begin
  CheckHashesFromFile(WorkPath('links\files.md5'), WorkPath('links'), @OnListProgress, True);
  Emit('ok the batch beside a linked log returned');
end;

procedure CheckHeldLog;
var
  Holder: TFileStream;
  Message: String;
  Raised: Boolean;
begin
  Raised := False;
  Holder := TFileStream.Create(WorkPath('held\Hashes.log'), fmOpenRead or fmShareExclusive);
  try
    try
      CheckHashesFromFile(WorkPath('held\files.md5'), WorkPath('held'), @OnListProgress, True);
    except
      Raised := True;
      Message := GetExceptionMessage;
    end;
  finally
    Holder.Free;
  end;
  if not Raised then
    Emit('fail a held log: expected exception E0510002 got the call returning')
  else if Pos('E0510002', Uppercase(Message)) > 0 then
    Emit('ok a held log reaches the script as exception E0510002')
  else
    Emit('fail a held log: expected exception E0510002 got ' + Message);
end;

function InitializeSetup(): Boolean;
begin
  CheckThroughLink;
  CheckHeldLog;
  Done;
  Result := False;
end;
