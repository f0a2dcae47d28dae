; CheckFileHash with a weight whose figures leave the range of Integer: the
; reports carry the largest Integer instead of a value that means nothing,
; the series still ends, and the next series runs from 0 as usual.
#include "TestLib.iss"

[Code]
var
  LastOverall: Integer;

function OnCheckProgress(Name: PAnsiChar; OverallProgress: Integer; FileSize: Extended;
  FileProgress: Integer): Boolean;
begin
  LastOverall := OverallProgress;
  Result := True;
end;

procedure CheckWeight(What: String; Weight: Extended; Expected: Integer);
begin
  LastOverall := 0;
  CheckInt(What + ': result', qrOK, CheckFileHash(DataPath('abc.txt'),
    '900150983CD24FB0D6963F7D28E17F72', Weight, @OnCheckProgress, qhMD5));
  CheckInt(What + ': the last OverallProgress', Expected, LastOverall);
end;

function InitializeSetup(): Boolean;
begin
  CheckWeight('a weight of 1e308', 1e308, 2147483647);
  CheckWeight('then a weight of 40', 40, 400);
  CheckWeight('then a weight of 60', 60, 1000);
  CheckWeight('a weight of 214748364.8', 214748364.8, 2147483647);
  CheckWeight('then a weight of 100', 100, 1000);
  Done;
  Result := False;
end;
