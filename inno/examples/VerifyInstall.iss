; Example 1: install a few files, then verify them against the checksum list
; that travels with them, on a progress page with the current file, its
; progress, the overall progress and a button that stops the verification.
; Files that fail are listed at the end; Hashes.log stays in the
; application's folder. It uses the wide CheckHashesFromFileExW, which keeps
; every name in any alphabet, says in its result whether anything at all
; was verified, and reads the files on every processor core.
;
;   iscc VerifyInstall.iss                (DllPath.iss says which DLLs)
;   iscc /DQuorvikDll=C:\bin\Quorvik.dll /DPayloadDir=C:\myapp VerifyInstall.iss
;
; A silent run (setup /VERYSILENT /out=C:\result.txt) verifies just the same
; and, when /out= is given, writes what it found to that file. /stopafter=N
; presses the Stop button at the N-th report, so that the stop can be tried
; without anyone at the screen.

#include "DllPath.iss"
#ifndef PayloadDir
  #define PayloadDir "payload"
#endif
#define ListName "payload.sha256"

[Setup]
AppName=Quorvik Verify Example
AppVersion=1.0
; {autopf} (per-user or all-users Program Files) came with engine 6.0.
#if Ver < EncodeVer(6, 0, 0)
DefaultDirName={pf}\Quorvik Verify Example
#else
DefaultDirName={autopf}\Quorvik Verify Example
#endif
DisableProgramGroupPage=yes
OutputDir=..\..\build\examples
OutputBaseFilename=VerifyInstall

; After [Setup]: the include file reads SetupArchitecture there to choose
; the DLL (Quorvik64.dll for a 64-bit setup).
#include "..\Quorvik.iss"

[Files]
; The payload and its SHA-256 list ("HEX *relative\path" lines).
Source: "{#PayloadDir}\*"; DestDir: "{app}"; Flags: recursesubdirs ignoreversion

[UninstallDelete]
Type: files; Name: "{app}\Hashes.log"

[Code]
var
  VerifyPage: TOutputProgressWizardPage;
  OverallLabel: TNewStaticText;
  OverallBar: TNewProgressBar;
  StopButton: TNewButton;
  StopRequested: Boolean;
  Failures: TStringList;
  FilesChecked, FilesListed, Reports, StopAfter, NotIntact: Integer;
  Summary: String;

procedure StopButtonClick(Sender: TObject);
begin
  { The DLL stops at its next report, when the callback answers False. }
  StopRequested := True;
  StopButton.Enabled := False;
end;

procedure InitializeWizard;
begin
  VerifyPage := CreateOutputProgressPage('Verifying installed files',
    'Setup is checking that every installed file arrived intact.');

  OverallLabel := TNewStaticText.Create(VerifyPage);
  OverallLabel.Parent := VerifyPage.Surface;
  OverallLabel.Top := VerifyPage.ProgressBar.Top + VerifyPage.ProgressBar.Height + ScaleY(16);
  OverallLabel.Caption := 'All files:';

  OverallBar := TNewProgressBar.Create(VerifyPage);
  OverallBar.Parent := VerifyPage.Surface;
  OverallBar.Left := VerifyPage.ProgressBar.Left;
  OverallBar.Top := OverallLabel.Top + OverallLabel.Height + ScaleY(4);
  OverallBar.Width := VerifyPage.ProgressBar.Width;
  OverallBar.Height := VerifyPage.ProgressBar.Height;
  OverallBar.Max := 1000;

  { The wizard hides its own Cancel button on progress pages, so the page
    brings its own. Its clicks get through because the callback updates the
    page (SetText, SetProgress), which lets the wizard process messages. }
  StopButton := TNewButton.Create(VerifyPage);
  StopButton.Parent := VerifyPage.Surface;
  StopButton.Caption := 'Stop verification';
  StopButton.Width := ScaleX(120);
  StopButton.Height := WizardForm.CancelButton.Height;
  StopButton.Left := VerifyPage.SurfaceWidth - StopButton.Width;
  StopButton.Top := OverallBar.Top + OverallBar.Height + ScaleY(16);
  StopButton.OnClick := @StopButtonClick;

  Failures := TStringList.Create;
  StopAfter := StrToIntDef(ExpandConstant('{param:stopafter|0}'), 0);
end;

{ Called by the DLL while it reads each file (Status = qsChecking), once for
  a missing file (qsChecking, FileProgress 0, FileSize 0) and once with each
  file's outcome. Name is the file's path as the list gives it. Updating the
  page also lets the Stop button's click through. }
function OnVerifyProgress(Name: String; FileProgress: Integer; FileSize: Extended;
  TotalFiles, FilesDone, Status: Integer): Boolean;
begin
  { Whatever goes wrong here stops the verification and is listed with the
    failures. (An exception left to leave the callback would reach the
    try ... except around CheckHashesFromFileExW just as well.) }
  try
    Reports := Reports + 1;
    { With /LOG the setup's log shows every report the DLL makes. }
    Log(Format('report %d: %s, file progress %d, file size %.0f, total %d, done %d, status %d', [
      Reports, Name, FileProgress, FileSize, TotalFiles, FilesDone, Status]));
    if Reports = StopAfter then
      StopButtonClick(StopButton);
    FilesListed := TotalFiles;
    if Status = qsChecking then begin
      VerifyPage.SetText(Format('Checking file %d of %d:', [FilesDone + 1, TotalFiles]), Name);
      VerifyPage.SetProgress(FileProgress, 1000);
      OverallBar.Position := (FilesDone * 1000 + FileProgress) div TotalFiles;
    end else begin
      FilesChecked := FilesDone;
      if (Status <> qrOK) and (Status <> qrCancelled) then
        Failures.Add(Name + ': ' + QuorvikResultText(Status));
      OverallBar.Position := FilesDone * 1000 div TotalFiles;
    end;
    Result := not StopRequested;
  except
    Failures.Add('verification: ' + QuorvikFailureText(GetExceptionMessage));
    Result := False;
  end;
end;

procedure VerifyInstalledFiles;
begin
  VerifyPage.SetText('Reading the checksum list...', '');
  VerifyPage.SetProgress(0, 1000);
  VerifyPage.Show;
  try
    try
      { The number of listed files that are not intact, or a negative code
        when the list could not be read, named no file or the log could not
        be written: anything but 0 is not a verified installation. }
      { Threads 0: the files were just installed on the local disk, so
        they are read and hashed on every processor core; the reports
        still come one after another, in list order, as with
        CheckHashesFromFileW. }
      NotIntact := CheckHashesFromFileExW(ExpandConstant('{app}\{#ListName}'),
        ExpandConstant('{app}'), @OnVerifyProgress, True, 0);
      if (NotIntact < 0) and (NotIntact <> qbStopped) then
        Failures.Add('{#ListName}: ' + QuorvikBatchResultText(NotIntact));
    except
      { Exhausted memory or a failure inside the DLL has no result code: the
        DLL raises an exception after cleaning up. }
      Failures.Add('{#ListName}: ' + QuorvikFailureText(GetExceptionMessage));
    end;
  finally
    VerifyPage.Hide;
  end;

  if StopRequested then
    Summary := Format('Verification was stopped after %d of %d files.', [FilesChecked, FilesListed])
  else if Failures.Count = 0 then
    Summary := Format('All %d files were verified.', [FilesChecked])
  else if FilesListed = 0 then
    Summary := 'The installed files could not be verified.'
  else if NotIntact < 0 then
    Summary := Format('%d files were checked, but the verification failed.', [FilesChecked])
  else
    Summary := Format('%d of %d files failed verification.', [Failures.Count, FilesListed]);
  if Failures.Count > 0 then
    Summary := Summary + #13#10 + Failures.Text;
  Summary := Summary + #13#10 + 'Details: ' + ExpandConstant('{app}\Hashes.log');
  if (Failures.Count > 0) or StopRequested then
    SuppressibleMsgBox(Summary, mbError, MB_OK, IDOK);
end;

{ For unattended runs: what the verification found, one item a line. }
procedure WriteResult;
var
  Lines: TStringList;
  I: Integer;
begin
  if ExpandConstant('{param:out}') = '' then
    Exit;
  Lines := TStringList.Create;
  try
    Lines.Add('listed ' + IntToStr(FilesListed));
    Lines.Add('checked ' + IntToStr(FilesChecked));
    if StopRequested then
      Lines.Add('stopped yes')
    else
      Lines.Add('stopped no');
    for I := 0 to Failures.Count - 1 do
      Lines.Add('failed ' + Failures[I]);
    Lines.Add('log ' + ExpandConstant('{app}\Hashes.log'));
    Lines.Add('done');
    Lines.SaveToFile(ExpandConstant('{param:out}'));
  finally
    Lines.Free;
  end;
end;

procedure CurStepChanged(CurStep: TSetupStep);
begin
  if CurStep = ssPostInstall then begin
    VerifyInstalledFiles;
    WriteResult;
  end;
end;

procedure CurPageChanged(CurPageID: Integer);
begin
  if CurPageID = wpFinished then
    WizardForm.FinishedLabel.Caption := WizardForm.FinishedLabel.Caption + #13#10#13#10 + Summary;
end;
