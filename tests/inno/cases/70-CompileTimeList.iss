; A checksum list made while the setup compiles: QuorvikList.iss runs
; quorvik-list.exe on a payload of nested folders with names outside ASCII,
; the setup installs the payload and the list, and after the install the
; DLL verifies every file that the list names. The checker makes the
; payload and names the tool and the folder on the compiler's command line.
#include "QuorvikList.iss"
#include "TestLib.iss"

#define App "{param:work}\app"

[Files]
; The shared set-up makes no application folder: the payload goes to the
; case's own folder, which the run names.
Source: "{#Payload}\*"; DestDir: "{#App}"; Flags: recursesubdirs createallsubdirs
#emit QuorvikList(Payload, App, "files.sha256", "made while the ""case"" compiled")

[Code]
var
  Outcomes, NotIntact: Integer;

function OnListProgress(Name: PAnsiChar; FileProgress: Integer; FileSize: Extended;
  TotalFiles, FilesDone, Status: Integer): Boolean;
begin
  if Status <> qsChecking then
  begin
    Outcomes := Outcomes + 1;
    if Status <> qrOK then
      Emit('fail ' + String(Name) + ': expected 0 got ' + IntToStr(Status));
    if Status <> qrOK then
      NotIntact := NotIntact + 1;
  end;
  Result := True;
end;

function InitializeSetup(): Boolean;
begin
  Result := True;
end;

procedure CurStepChanged(CurStep: TSetupStep);
begin
  if CurStep = ssPostInstall then
  begin
    CheckHashesFromFile(ExpandConstant('{#App}\files.sha256'), ExpandConstant('{#App}'),
      @OnListProgress, True);
    CheckInt('files the compile-time list names', {#PayloadFiles}, Outcomes);
    CheckInt('files not intact after the install', 0, NotIntact);
    Done;
  end;
end;
