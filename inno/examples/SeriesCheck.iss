; Example 2: before anything is installed, check the files bundled in the
; setup one by one with CheckFileHashW, on one progress bar that runs once
; from 0 to 100 % over the whole series. A damaged file stops the setup
; before it changes anything on the machine.
;
;   iscc SeriesCheck.iss                  (DllPath.iss says which DLLs)
;   iscc /DQuorvikDll=C:\bin\Quorvik.dll /DPayloadDir=C:\myapp SeriesCheck.iss
;
; The expected digests come from the payload's own SHA-256 list. A silent
; run checks just the same and, when /out= is given, writes each file's
; result and what the bar went through to that file.

#include "DllPath.iss"
#ifndef PayloadDir
  #define PayloadDir "payload"
#endif
#define ListName "payload.sha256"

[Setup]
AppName=Quorvik Series Example
AppVersion=1.0
; {autopf} (per-user or all-users Program Files) came with engine 6.0.
#if Ver < EncodeVer(6, 0, 0)
DefaultDirName={pf}\Quorvik Series Example
#else
DefaultDirName={autopf}\Quorvik Series Example
#endif
DisableProgramGroupPage=yes
; The language of the machine, when the setup has it; otherwise a choice.
ShowLanguageDialog=auto
OutputDir=..\..\build\examples
OutputBaseFilename=SeriesCheck

; After [Setup]: the include file reads SetupArchitecture there to choose
; the DLL (Quorvik64.dll for a 64-bit setup).
#include "..\Quorvik.iss"
; Every language that Quorvik and the compiler have, with Quorvik's texts
; (QuorvikSeriesCaption, ...) as custom messages.
#include "..\QuorvikLanguages.iss"

[Files]
; Carried inside the setup, taken out to {tmp}\bundle and checked there.
Source: "{#PayloadDir}\*"; DestDir: "{tmp}\bundle"; Flags: dontcopy recursesubdirs
; Installed from the checked copies only.
Source: "{tmp}\bundle\*"; DestDir: "{app}"; Flags: external recursesubdirs ignoreversion

[Code]
type
  TWeights = array of Extended;

var
  SeriesPage: TOutputProgressWizardPage;
  Results: TStringList;
  LastOverall: Integer;
  WentBack: Boolean;

procedure InitializeWizard;
begin
  SeriesPage := CreateOutputProgressPage(CustomMessage('QuorvikSeriesCaption'),
    CustomMessage('QuorvikSeriesDescription'));
  Results := TStringList.Create;
end;

{ One bar for the whole series: OverallProgress already weighs each file's
  progress by the file's share, so the bar just shows it. }
function OnSeriesProgress(Name: String; OverallProgress: Integer;
  FileSize: Extended; FileProgress: Integer): Boolean;
begin
  SeriesPage.SetText(CustomMessage('QuorvikSeriesChecking'), Name);
  SeriesPage.SetProgress(OverallProgress, 1000);
  if OverallProgress < LastOverall then
    WentBack := True;
  LastOverall := OverallProgress;
  Result := True;
end;

{ Entries of a checksum list: "HEX *relative\path"; ';' and '/' begin a
  comment. }
procedure ReadList(ListFile: String; Digests, Paths: TStringList);
var
  Lines: TArrayOfString;
  I, Star: Integer;
  Line: String;
begin
  LoadStringsFromFile(ListFile, Lines);
  for I := 0 to GetArrayLength(Lines) - 1 do begin
    Line := Trim(Lines[I]);
    Star := Pos('*', Line);
    if (Line = '') or (Line[1] = ';') or (Line[1] = '/') or (Star = 0) then
      Continue;
    Digests.Add(Trim(Copy(Line, 1, Star - 1)));
    Paths.Add(Copy(Line, Star + 1, Length(Line)));
  end;
end;

{ A file's size in bytes, 0 when it cannot be found. From the directory
  entry, which every engine reads (FileSize64 came with engine 6.1). }
function SizeOfFile(Name: String): Int64;
var
  Entry: TFindRec;
begin
  Result := 0;
  if FindFirst(Name, Entry) then
    try
      Result := Entry.SizeHigh;
      Result := Result * 65536 * 65536 + Entry.SizeLow;
    finally
      FindClose(Entry);
    end;
end;

{ Each file's share of the bar follows its size. The shares are whole per
  mille and the last file takes what is left, so they add up to exactly
  1000: the DLL's overall progress then ends the series at 1000, which also
  starts it from 0 for any later series. Weight is in percent. }
function Weights(Folder: String; Paths: TStringList): TWeights;
var
  Sizes: array of Int64;
  Total, Given, Share: Int64;
  I: Integer;
begin
  SetArrayLength(Sizes, Paths.Count);
  SetArrayLength(Result, Paths.Count);
  Total := 0;
  for I := 0 to Paths.Count - 1 do begin
    Sizes[I] := SizeOfFile(Folder + '\' + Paths[I]);
    Total := Total + Sizes[I];
  end;
  Given := 0;
  for I := 0 to Paths.Count - 1 do begin
    if I = Paths.Count - 1 then
      Share := 1000 - Given
    else if Total = 0 then
      Share := 1000 div Paths.Count
    else
      Share := Sizes[I] * 1000 div Total;
    Given := Given + Share;
    Result[I] := Share / 10.0;
  end;
end;

function CheckBundle: String;
var
  Folder: String;
  Digests, Paths: TStringList;
  Weight: TWeights;
  I, R: Integer;
begin
  Result := '';
  { Every series starts from 0: the user may come back here after a failed
    attempt, whose series may have ended without bringing the DLL's overall
    progress back to 0 (a missing last file does that). }
  QuorvikResetSeries;
  LastOverall := 0;
  WentBack := False;
  Results.Clear;
  ExtractTemporaryFiles('{tmp}\bundle\*');
  Folder := ExpandConstant('{tmp}\bundle');
  Digests := TStringList.Create;
  Paths := TStringList.Create;
  try
    ReadList(Folder + '\{#ListName}', Digests, Paths);
    Weight := Weights(Folder, Paths);
    SeriesPage.SetProgress(0, 1000);
    SeriesPage.Show;
    try
      try
        for I := 0 to Paths.Count - 1 do begin
          R := CheckFileHashW(Folder + '\' + Paths[I], Digests[I], Weight[I],
            @OnSeriesProgress, qhSHA256);
          Results.Add(Format('%s %d', [Paths[I], R]));
          if R <> qrOK then
            Result := Result + Paths[I] + ': ' + QuorvikResultText(R) + #13#10;
        end;
      except
        { Exhausted memory or a failure inside the DLL has no result code:
          the DLL raises an exception once it has cleaned up. The files
          are then not known to be intact either. }
        Result := Result + CustomMessage('QuorvikSeriesCannotRun') + ' ' +
          QuorvikFailureText(GetExceptionMessage) + #13#10;
      end;
    finally
      SeriesPage.Hide;
    end;
  finally
    Digests.Free;
    Paths.Free;
  end;
  if Result <> '' then
    Result := CustomMessage('QuorvikSeriesDamaged') + #13#10 + Result;
end;

{ For unattended runs: each file's result code and what the bar did. }
procedure WriteResult(Verdict: String);
var
  Lines: TStringList;
  I: Integer;
begin
  if ExpandConstant('{param:out}') = '' then
    Exit;
  Lines := TStringList.Create;
  try
    for I := 0 to Results.Count - 1 do
      Lines.Add('file ' + Results[I]);
    Lines.Add('bar ended at ' + IntToStr(LastOverall));
    if WentBack then
      Lines.Add('bar went back')
    else
      Lines.Add('bar never went back');
    if Verdict = '' then
      Lines.Add('verdict install')
    else
      Lines.Add('verdict refuse');
    Lines.Add('done');
    Lines.SaveToFile(ExpandConstant('{param:out}'));
  finally
    Lines.Free;
  end;
end;

{ Runs after the Ready page, before anything is installed; a non-empty
  answer stops the setup with that message. }
function PrepareToInstall(var NeedsRestart: Boolean): String;
begin
  Result := CheckBundle;
  WriteResult(Result);
end;
