; Names that Windows keeps for devices, and what is no file on disk: a list
; naming AUX, COM1, nul.txt and CON .log gives a missing file for each,
; without the batch hanging on a port or hashing NUL as an empty file; a
; pipe and a link to /dev/null (made by the checker) cannot be opened. The
; same for GetFileHash and CheckFileHash.
#include "TestLib.iss"

[Code]
function OnListProgress(Name: PAnsiChar; FileProgress: Integer; FileSize: Extended;
  TotalFiles, FilesDone, Status: Integer): Boolean;
begin
  if Status <> qsChecking then
    Emit(Format('rec %s %d', [String(Name), Status]));
  Result := True;
end;

procedure CheckOne(Name: String; Expected: Integer);
var
  Hash: PAnsiChar;
begin
  CheckInt('GetFileHash of ' + Name, Expected, GetFileHash(WorkPath(Name), Hash, qhMD5));
  CheckInt('CheckFileHash of ' + Name, Expected,
    CheckFileHash(WorkPath(Name), 'D41D8CD98F00B204E9800998ECF8427E', 0, nil, qhMD5));
end;

function InitializeSetup(): Boolean;
begin
  CheckHashesFromFile(WorkPath('files.md5'), WorkPath(''), @OnListProgress, False);
  CheckOne('AUX', qrMissing);
  CheckOne('nul.txt', qrMissing);
  CheckOne('pipe.bin', qrCannotOpen);
  CheckOne('null.bin', qrCannotOpen);
  Done;
  Result := False;
end;
