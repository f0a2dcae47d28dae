; Example 3: GetFileHashW to show a file's digests and compare one with a
; digest the user pastes, e.g. from a download page. This setup installs
; nothing; it is a small wizard: choose a file, optionally paste a digest,
; read the result.
;
;   iscc ShowDigest.iss                   (DllPath.iss says which DLLs)
;
; Unattended: setup /VERYSILENT "/file=C:\x.zip" "/expected=..." "/out=C:\r.txt"
; writes the five digests and the comparison to the /out= file and exits.

#include "DllPath.iss"

[Setup]
AppName=Quorvik Digest Example
AppVersion=1.0
CreateAppDir=no
Uninstallable=no
PrivilegesRequired=lowest
DisableReadyPage=yes
OutputDir=..\..\build\examples
OutputBaseFilename=ShowDigest

; After [Setup]: the include file reads SetupArchitecture there to choose
; the DLL (Quorvik64.dll for a 64-bit setup).
#include "..\Quorvik.iss"

[Messages]
SetupAppTitle=File digests
FinishedHeadingLabel=File digests

[Code]
var
  FilePage: TInputFileWizardPage;
  ExpectedPage: TInputQueryWizardPage;
  ResultPage: TOutputMsgMemoWizardPage;

{ The DLL owns the text that Hash points to and replaces it on the next
  call, so it is copied into a String at once. }
function Digest(FileName: String; HashType: Integer; var Text: String): Integer;
var
  Hash: PAnsiChar;
begin
  Result := GetFileHashW(FileName, Hash, HashType, nil);
  Text := String(Hash);
end;

{ The hash types in the order people list them. The codes are bits, so
  SHA-384's 16 comes after SHA-512's 8. }
function HashTypeAt(I: Integer): Integer;
begin
  case I of
    0: Result := qhMD5;
    1: Result := qhSHA1;
    2: Result := qhSHA256;
    3: Result := qhSHA384;
  else
    Result := qhSHA512;
  end;
end;

function AlgorithmName(HashType: Integer): String;
begin
  case HashType of
    qhMD5: Result := 'MD5';
    qhSHA1: Result := 'SHA-1';
    qhSHA256: Result := 'SHA-256';
    qhSHA384: Result := 'SHA-384';
  else
    Result := 'SHA-512';
  end;
end;

{ The report, one "name value" item a line: the five digests, then how the
  expected digest compares. The DLL's digest texts are uppercase; a pasted
  digest may be in either case and carry blanks around it, which are
  dropped here (CheckFileHashW drops them too; the 8-bit CheckFileHash and
  the lists would count them). }
function Report(FileName, Expected: String): TStringList;
var
  I, HashType, R: Integer;
  Text, Matched, Failure: String;
begin
  Result := TStringList.Create;
  Expected := Trim(Expected);
  Matched := '';
  for I := 0 to 4 do begin
    HashType := HashTypeAt(I);
    Failure := '';
    try
      R := Digest(FileName, HashType, Text);
      if R <> qrOK then
        Failure := QuorvikResultText(R);
    except
      { Exhausted memory or a failure inside the DLL has no result code:
        the DLL raises an exception once it has cleaned up. }
      Failure := QuorvikFailureText(GetExceptionMessage);
    end;
    if Failure <> '' then begin
      Result.Add('error ' + Failure);
      Exit;
    end;
    Result.Add(AlgorithmName(HashType) + ' ' + Text);
    if (Expected <> '') and (CompareText(Expected, Text) = 0) then
      Matched := AlgorithmName(HashType);
  end;
  if Expected = '' then
    Result.Add('expected none')
  else if Matched <> '' then
    Result.Add('expected matches ' + Matched)
  else
    Result.Add('expected matches nothing');
end;

procedure InitializeWizard;
begin
  FilePage := CreateInputFilePage(wpWelcome, 'Choose a file',
    'Which file''s digests should be shown?', '');
  FilePage.Add('&File:', 'All files|*.*', '');
  ExpectedPage := CreateInputQueryPage(FilePage.ID, 'Expected digest',
    'Paste a published digest to compare (optional)',
    'MD5, SHA-1, SHA-256, SHA-384 or SHA-512, in hexadecimal.');
  ExpectedPage.Add('&Digest:', False);
  ResultPage := CreateOutputMsgMemoPage(ExpectedPage.ID, 'Digests',
    'The file''s digests', '', '');
end;

function NextButtonClick(CurPageID: Integer): Boolean;
var
  Lines: TStringList;
begin
  Result := True;
  if CurPageID = FilePage.ID then begin
    Result := FileExists(FilePage.Values[0]);
    if not Result then
      MsgBox('Please choose an existing file.', mbError, MB_OK);
  end else if CurPageID = ExpectedPage.ID then begin
    Lines := Report(FilePage.Values[0], ExpectedPage.Values[0]);
    ResultPage.RichEditViewer.Lines.Assign(Lines);
    Lines.Free;
  end;
end;

{ Unattended: no wizard at all. }
function InitializeSetup(): Boolean;
var
  Lines: TStringList;
begin
  Result := True;
  if (ExpandConstant('{param:file}') <> '') and (ExpandConstant('{param:out}') <> '') then begin
    Lines := Report(ExpandConstant('{param:file}'), ExpandConstant('{param:expected}'));
    Lines.Add('done');
    Lines.SaveToFile(ExpandConstant('{param:out}'));
    Lines.Free;
    Result := False;
  end;
end;
