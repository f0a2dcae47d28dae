; A list whose path has a forward slash before its name: the log goes into
; the list's own folder, as Windows reads the path, not into the folder
; above it.
#include "TestLib.iss"

[Code]
function InitializeSetup(): Boolean;
begin
  CreateDir(WorkPath('sub'));
  SaveStringToFile(WorkPath('sub\files.md5'),
    '900150983CD24FB0D6963F7D28E17F72 *abc.txt' + #13#10, False);
  CheckHashesFromFile(WorkPath('sub') + '/files.md5', ExpandConstant('{param:data}'), nil, True);
  Check('the log in the list''s folder', 'yes', YesNo(FileExists(WorkPath('sub\Hashes.log'))));
  Check('no log in the folder above', 'no', YesNo(FileExists(WorkPath('Hashes.log'))));
  Done;
  Result := False;
end;
