; Names from a UTF-8 list that the ANSI code page cannot hold exactly: each
; is missing, with "?" in the name that the callback gets, and never checks
; the look-alike file beside it (zloty.txt, a.txt, ..\secret.txt). The
; checker writes the list and looks at the log.
#include "TestLib.iss"

[Code]
function OnListProgress(Name: PAnsiChar; FileProgress: Integer; FileSize: Extended;
  TotalFiles, FilesDone, Status: Integer): Boolean;
begin
  if Status <> qsChecking then
    Emit(Format('rec %s %d', [String(Name), Status]));
  Result := True;
end;

function InitializeSetup(): Boolean;
begin
  CheckHashesFromFile(WorkPath('base\files.md5'), WorkPath('base'), @OnListProgress, True);
  Done;
  Result := False;
end;
