; Lists that quorvik-list made on Linux, of a folder whose own name and whose
; files' names hold Cyrillic, Polish, Greek, CJK and an emoji, verified
; through CheckHashesFromFileW with each of the four algorithms: 0 files not
; intact, every name as the list gives it.
#include "TestLib.iss"
#include "WideLib.isi"

[Code]
var
  Current: String;

function OnList(Name: String; FileProgress: Integer; FileSize: Extended;
  TotalFiles, FilesDone, Status: Integer): Boolean;
begin
  Rec(Format('rep|%s|%s|%d|%s|%d|%d|%d', [Current, Name, FileProgress, SizeText(FileSize),
    TotalFiles, FilesDone, Status]));
  Result := True;
end;

function InitializeSetup(): Boolean;
var
  Lists: TArrayOfString;
  I: Integer;
  Folder: String;
begin
  Folder := CheckerFolder;
  LoadStringsFromFile(WorkPath('lists.txt'), Lists);
  for I := 0 to GetArrayLength(Lists) - 1 do begin
    Current := Lists[I];
    Rec(Format('res|%s|%d', [Current, CheckHashesFromFileW(Folder + '\' + Lists[I],
      Folder + '\payload', @OnList, True)]));
  end;
  CheckInt('lists verified', 4, GetArrayLength(Lists));
  SaveRecords;
  Done;
  Result := False;
end;
