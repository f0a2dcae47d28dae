; The wide exports in a real installation: files whose names hold Cyrillic,
; Polish, Greek, CJK and an emoji are installed into {app}, itself below a
; folder with Polish letters, and verified with each wide export. Every name
; the callbacks received goes to records.txt (UTF-8), for the checker to
; compare with what was installed; Hashes.log stays in {app} for it too.
; A GetFileHashW with a progress callback stops at 50 %. SHA-384 (qhSHA384)
; is the wide exports' alone: GetFileHash refuses it.
#include "Quorvik.iss"

[Setup]
AppName=Quorvik wide host test
AppVersion=1
DefaultDirName={code:AppDir}
DisableDirPage=yes
DisableProgramGroupPage=yes
DisableReadyPage=yes
Uninstallable=no
PrivilegesRequired=lowest
OutputBaseFilename=setup

[Files]
Source: "{#Payload}\*"; DestDir: "{app}"; Flags: recursesubdirs ignoreversion

#include "WideLib.isi"

[Code]
var
  Current: String;
  StopAtHalf: Boolean;

{ As the test library writes sizes: this setup installs, so it has a setup
  section of its own and does without that library. }
function SizeText(Size: Extended): String;
begin
  Result := Format('%.0f', [Size]);
end;

function AppDir(Param: String): String;
begin
  Result := CheckerFolder + '\App';
end;

function OnList(Name: String; FileProgress: Integer; FileSize: Extended;
  TotalFiles, FilesDone, Status: Integer): Boolean;
begin
  Rec(Format('rep|%s|%s|%d|%s|%d|%d|%d', [Current, Name, FileProgress, SizeText(FileSize),
    TotalFiles, FilesDone, Status]));
  Result := True;
end;

function OnCheck(Name: String; OverallProgress: Integer; FileSize: Extended;
  FileProgress: Integer): Boolean;
begin
  Rec(Format('rep|%s|%s|%d|%s|%d', [Current, Name, OverallProgress, SizeText(FileSize),
    FileProgress]));
  Result := not (StopAtHalf and (FileProgress >= 500));
end;

{ Every file below Folder (relative to the application's folder), found as
  a script finds files: the names come back as String whatever their
  letters. }
procedure FindFiles(Folder: String; var Files: TArrayOfString);
var
  Found: TFindRec;
  Name: String;
begin
  if FindFirst(ExpandConstant('{app}\') + Folder + '*', Found) then
    try
      repeat
        Name := Folder + Found.Name;
        if (Found.Name = '.') or (Found.Name = '..') then
          Continue;
        if Found.Attributes and FILE_ATTRIBUTE_DIRECTORY <> 0 then
          FindFiles(Name + '\', Files)
        else if (Pos('.sha256', Name) = 0) and (Pos('SUMS', Name) = 0) and (Pos('.log', Name) = 0) then begin
          SetArrayLength(Files, GetArrayLength(Files) + 1);
          Files[GetArrayLength(Files) - 1] := Name;
        end;
      until not FindNext(Found);
    finally
      FindClose(Found);
    end;
end;

procedure VerifyInstalled;
var
  Lists, Files: TArrayOfString;
  I: Integer;
  Hash: PAnsiChar;
  Digest: String;
  Code: Integer;
begin
  { The lists, and the files with their digests, as the checker made them. }
  LoadStringsFromFile(ExpandConstant('{param:work}\lists.txt'), Lists);
  for I := 0 to GetArrayLength(Lists) - 1 do begin
    Current := 'list ' + Lists[I];
    Code := CheckHashesFromFileW(ExpandConstant('{app}\') + Lists[I], ExpandConstant('{app}'),
      @OnList, True);
    Rec(Format('res|%s|%d', [Current, Code]));
    RenameFile(ExpandConstant('{app}\Hashes.log'), ExpandConstant('{app}\') + Lists[I] + '.log');
  end;
  FindFiles('', Files);
  for I := 0 to GetArrayLength(Files) - 1 do begin
    Rec('file|' + IntToStr(I) + '|' + Files[I]);
    Current := 'get ' + IntToStr(I);
    Code := GetFileHashW(ExpandConstant('{app}\') + Files[I], Hash, 4, @OnCheck);
    Digest := String(Hash);
    Rec(Format('res|%s|%d|%s', [Current, Code, Digest]));
    Current := 'check ' + IntToStr(I);
    Code := CheckFileHashW(ExpandConstant('{app}\') + Files[I], ' ' + LowerCase(Digest) + #13#10,
      100, @OnCheck, 4);
    Rec(Format('res|%s|%d', [Current, Code]));
  end;
  Current := 'stop';
  StopAtHalf := True;
  Code := GetFileHashW(ExpandConstant('{app}\big.bin'), Hash, 8, @OnCheck);
  Rec(Format('res|%s|%d|%s', [Current, Code, String(Hash)]));
  StopAtHalf := False;
  Current := 'sha384';
  Code := GetFileHashW(ExpandConstant('{app}\big.bin'), Hash, qhSHA384, nil);
  Rec(Format('res|%s|%d|%s', [Current, Code, String(Hash)]));
  Current := 'ansi sha384';
  Code := GetFileHash(ExpandConstant('{app}\big.bin'), Hash, qhSHA384);
  Rec(Format('res|%s|%d|%s', [Current, Code, String(Hash)]));
  Rec('done');
end;

procedure CurStepChanged(CurStep: TSetupStep);
begin
  if CurStep = ssPostInstall then begin
    try
      VerifyInstalled;
    except
      Rec('fail the verification raised: ' + GetExceptionMessage);
    end;
    SaveRecords;
    SaveStringToFile(ExpandConstant('{param:out}'), 'done' + #13#10, False);
  end;
end;
