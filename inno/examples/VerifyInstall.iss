; Example 1: install a few files, then verify them against the checksum list
; that travels with them, on a progress page with the current file, its
; progress, the overall progress and a button that stops the verification.
; Files that fail are listed at the end, and the Finished page says what the
; verification found; Hashes.log stays in the application's folder. Its
; pages speak the setup's language (QuorvikLanguages.iss). It uses the wide
; CheckHashesFromFileExW, which keeps every name in any alphabet, says in
; its result whether anything at all was verified, and reads the files on
; every processor core.
;
;   iscc VerifyInstall.iss                (DllPath.iss says which DLLs)
;   iscc /DQuorvikDll=C:\bin\Quorvik.dll /DPayloadDir=C:\myapp VerifyInstall.iss
;
; A silent run (setup /VERYSILENT /out=C:\result.txt) verifies just the same
; and, when /out= is given, writes what it found to that file. /stopafter=N
; presses the Stop button at the N-th report, so that the stop can be tried
; without anyone at the screen; /reportdelay=MS waits that long after each
; report, so that a person (or a screenshot) can follow small files.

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
; The language of the machine, when the setup has it; otherwise a choice.
ShowLanguageDialog=auto
OutputDir=..\..\build\examples
OutputBaseFilename=VerifyInstall

; After [Setup]: the include file reads SetupArchitecture there to choose
; the DLL (Quorvik64.dll for a 64-bit setup).
#include "..\Quorvik.iss"
; Every language that Quorvik and the compiler have, with Quorvik's texts
; (QuorvikVerifyCaption, ...) as custom messages.
#include "..\QuorvikLanguages.iss"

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
  SummaryLabel: TNewStaticText;
  FilesChecked, FilesListed, Reports, StopAfter, ReportDelay, NotIntact: Integer;
  Summary: String;

procedure StopButtonClick(Sender: TObject);
begin
  { The DLL stops at its next report, when the callback answers False. }
  StopRequested := True;
  StopButton.Enabled := False;
end;

procedure InitializeWizard;
begin
  VerifyPage := CreateOutputProgressPage(CustomMessage('QuorvikVerifyCaption'),
    CustomMessage('QuorvikVerifyDescription'));

  OverallLabel := TNewStaticText.Create(VerifyPage);
  OverallLabel.Parent := VerifyPage.Surface;
  OverallLabel.Top := VerifyPage.ProgressBar.Top + VerifyPage.ProgressBar.Height + ScaleY(16);
  OverallLabel.Caption := CustomMessage('QuorvikVerifyAllFiles');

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
  StopButton.Caption := CustomMessage('QuorvikVerifyStop');
  StopButton.Width := ScaleX(160);
  StopButton.Height := WizardForm.CancelButton.Height;
  StopButton.Left := VerifyPage.SurfaceWidth - StopButton.Width;
  StopButton.Top := OverallBar.Top + OverallBar.Height + ScaleY(16);
  StopButton.OnClick := @StopButtonClick;

  Failures := TStringList.Create;
  StopAfter := StrToIntDef(ExpandConstant('{param:stopafter|0}'), 0);
  ReportDelay := StrToIntDef(ExpandConstant('{param:reportdelay|0}'), 0);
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
      VerifyPage.SetText(FmtMessage(CustomMessage('QuorvikVerifyFile'), [IntToStr(FilesDone + 1),
        IntToStr(TotalFiles)]), Name);
      VerifyPage.SetProgress(FileProgress, 1000);
      OverallBar.Position := (FilesDone * 1000 + FileProgress) div TotalFiles;
    end else begin
      FilesChecked := FilesDone;
      if (Status <> qrOK) and (Status <> qrCancelled) then
        Failures.Add(Name + ': ' + QuorvikResultText(Status));
      OverallBar.Position := FilesDone * 1000 div TotalFiles;
    end;
    if ReportDelay > 0 then
      Sleep(ReportDelay);
    Result := not StopRequested;
  except
    Failures.Add('verification: ' + QuorvikFailureText(GetExceptionMessage));
    Result := False;
  end;
end;

procedure VerifyInstalledFiles;
begin
  VerifyPage.SetText(CustomMessage('QuorvikVerifyReading'), '');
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
    Summary := FmtMessage(CustomMessage('QuorvikVerifyStopped'), [IntToStr(FilesChecked), IntToStr(FilesListed)])
  else if Failures.Count = 0 then
    Summary := FmtMessage(CustomMessage('QuorvikVerifyIntact'), [IntToStr(FilesChecked)])
  else if FilesListed = 0 then
    Summary := CustomMessage('QuorvikVerifyNotVerified')
  else if NotIntact < 0 then
    Summary := FmtMessage(CustomMessage('QuorvikVerifyFailed'), [IntToStr(FilesChecked)])
  else
    Summary := FmtMessage(CustomMessage('QuorvikVerifyNotIntact'), [IntToStr(Failures.Count), IntToStr(FilesListed)]);
  { Failures found before a stop are named too: the result no longer counts them. }
  if Failures.Count > 0 then
    Summary := Summary + #13#10 + Failures.Text;
  Summary := Summary + #13#10 + FmtMessage(CustomMessage('QuorvikVerifyDetails'), [ExpandConstant('{app}\Hashes.log')]);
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

{ The Finished page says what the verification found, in a label of its own
  below the page's text: the page's own label keeps the height that Setup
  gave it for its own text, so text added to it would not show. }
procedure CurPageChanged(CurPageID: Integer);
begin
  if (CurPageID = wpFinished) and (Summary <> '') then begin
    SummaryLabel := TNewStaticText.Create(WizardForm);
    SummaryLabel.Parent := WizardForm.FinishedLabel.Parent;
    SummaryLabel.Left := WizardForm.FinishedLabel.Left;
    SummaryLabel.Top := WizardForm.FinishedLabel.Top + WizardForm.FinishedLabel.Height + ScaleY(16);
    SummaryLabel.Width := WizardForm.FinishedLabel.Width;
    SummaryLabel.AutoSize := True;
    SummaryLabel.WordWrap := True;
    SummaryLabel.Caption := Summary;
    { With /LOG: where the text stands in the wizard's window, and whether all
      of it lies on the page. }
    Log(Format('Finished page: the summary at %d,%d, %d x %d, on a page of %d x %d', [
      WizardForm.OuterNotebook.Left + WizardForm.FinishedPage.Left + SummaryLabel.Left,
      WizardForm.OuterNotebook.Top + WizardForm.FinishedPage.Top + SummaryLabel.Top,
      SummaryLabel.Width, SummaryLabel.Height,
      WizardForm.FinishedPage.Width, WizardForm.FinishedPage.Height]));
  end;
end;
