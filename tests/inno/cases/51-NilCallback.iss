; nil for a callback: no callback is called, every report counts as
; answered True, and the results and the log are those of a callback that
; always goes on.
#include "TestLib.iss"

[Code]
function InitializeSetup(): Boolean;
var
  Log: TArrayOfString;
  Summary: String;
begin
  CheckInt('CheckFileHash with nil, a match', qrOK,
    CheckFileHash(DataPath('abc.txt'), '900150983CD24FB0D6963F7D28E17F72', 100, nil, qhMD5));
  CheckInt('CheckFileHash with nil, a mismatch', qrMismatch,
    CheckFileHash(DataPath('abc.txt'), '0CC175B9C0F1B6A831C399E269772661', 100, nil, qhMD5));
  CheckInt('CheckFileHash with nil, a missing file', qrMissing,
    CheckFileHash(DataPath('no-such.bin'), '', 0, nil, qhMD5));
  SaveStringToFile(WorkPath('files.md5'), '900150983CD24FB0D6963F7D28E17F72 *abc.txt' + #13#10 +
    '0CC175B9C0F1B6A831C399E269772661 *missing.txt' + #13#10, False);
  CheckHashesFromFile(WorkPath('files.md5'), ExpandConstant('{param:data}'), nil, True);
  if LoadStringsFromFile(WorkPath('Hashes.log'), Log) and (GetArrayLength(Log) = 3) then begin
    Summary := Log[2];
    Delete(Summary, 1, Pos(']', Summary));
    Check('the batch with nil writes its log', ':  Total Files:  2  Files Processed:  2  Ok:  1  Missing:  1  Bad:  0', Summary);
  end else
    Emit('fail the batch with nil writes its log: expected 3 lines');
  Done;
  Result := False;
end;
