; CheckHashesFromFile from a setup script: runs over one checksum list with
; different stops and log settings, every report recorded; the checker
; computes what the reports and each Hashes.log must hold.
#include "TestLib.iss"

[Code]
var
  RunLabel: String;
  Calls, StopAt: Integer;
  StopAtMissing: Boolean;

function OnListProgress(Name: PAnsiChar; FileProgress: Integer; FileSize: Extended;
  TotalFiles, FilesDone, Status: Integer): Boolean;
begin
  Calls := Calls + 1;
  Emit(Format('rec %s %s %d %s %d %d %d', [RunLabel, String(Name), FileProgress,
    SizeText(FileSize), TotalFiles, FilesDone, Status]));
  if Status <> qsChecking then
    { An outcome report: the answer must not matter. }
    Result := False
  else if (FileProgress = 0) and (FileSize = 0) then
    { The missing-file report (a progress report of an empty file carries
      FileProgress 1000). }
    Result := not StopAtMissing
  else
    Result := Calls <> StopAt;
end;

procedure RunPlan;
var
  Lines: TArrayOfString;
  Fields: TStringList;
  I: Integer;
  Log: String;
  Writer: TFileStream;
begin
  LoadStringsFromFile(WorkPath('plan.txt'), Lines);
  Log := WorkPath('lists\Hashes.log');
  { One listed file stays open for writing here, so the DLL cannot open it. }
  Writer := TFileStream.Create(WorkPath('batch\locked.dat'), fmOpenReadWrite or fmShareDenyWrite);
  Fields := TStringList.Create;
  try
    for I := 0 to GetArrayLength(Lines) - 1 do begin
      SplitFields(Lines[I], Fields);
      RunLabel := Fields[1];
      Calls := 0;
      StopAt := StrToInt(Fields[3]);
      StopAtMissing := Fields[4] = '1';
      DeleteFile(Log);
      CheckHashesFromFile(WorkPath('lists\files.sha256'), WorkPath('batch'),
        @OnListProgress, Fields[2] = '1');
      { Each run replaces Hashes.log; keep it under the run's name. }
      if FileExists(Log) then
        RenameFile(Log, WorkPath('lists\' + RunLabel + '.log'));
    end;
  finally
    Fields.Free;
    Writer.Free;
  end;
  CheckInt('plan lines run', 4, GetArrayLength(Lines));
end;

function InitializeSetup(): Boolean;
begin
  RunPlan;
  Done;
  Result := False;
end;
