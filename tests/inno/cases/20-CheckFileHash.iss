; CheckFileHash from a setup script: series of weighted checks whose every
; callback is recorded; the checker computes what each report must carry.
; The calls come from plan.txt, which the checker writes.
#include "TestLib.iss"

[Code]
var
  CallLabel: String;
  Reports, StopAt: Integer;

function OnCheckProgress(Name: PAnsiChar; OverallProgress: Integer;
  FileSize: Extended; FileProgress: Integer): Boolean;
begin
  Reports := Reports + 1;
  Emit(Format('rec %s %s %d %s %d', [CallLabel, String(Name), OverallProgress,
    SizeText(FileSize), FileProgress]));
  Result := Reports <> StopAt;
end;

procedure RunPlan;
var
  Lines: TArrayOfString;
  Fields: TStringList;
  I, R: Integer;
  Expected, Name: String;
  Writer: TFileStream;
begin
  LoadStringsFromFile(WorkPath('plan.txt'), Lines);
  Fields := TStringList.Create;
  try
    for I := 0 to GetArrayLength(Lines) - 1 do begin
      SplitFields(Lines[I], Fields);
      if Fields[0] = 'unload' then
        QuorvikResetSeries
      else begin
        CallLabel := Fields[1];
        Reports := 0;
        StopAt := StrToInt(Fields[6]);
        Expected := Fields[5];
        StringChangeEx(Expected, '%20', ' ', True);
        Name := Fields[2];
        Writer := nil;
        { held/NAME: a write handle of the script's makes the DLL's open fail. }
        if Copy(Name, 1, 5) = 'held/' then begin
          Name := Copy(Name, 6, Length(Name));
          Writer := TFileStream.Create(DataPath(Name), fmOpenReadWrite or fmShareDenyWrite);
        end;
        try
          R := CheckFileHash(DataPath(Name), Expected, StrToInt(Fields[3]) / 100.0,
            @OnCheckProgress, StrToInt(Fields[4]));
        finally
          if Writer <> nil then
            Writer.Free;
        end;
        Emit(Format('res %s %d', [CallLabel, R]));
      end;
    end;
  finally
    Fields.Free;
  end;
  CheckInt('plan lines run', 16, GetArrayLength(Lines));
end;

function InitializeSetup(): Boolean;
begin
  RunPlan;
  Done;
  Result := False;
end;
