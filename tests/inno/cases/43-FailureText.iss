; QuorvikFailureText on every failure code of the DLL (the checker reads
; them from the DLL's sources) and on a message that names none.
#include "TestLib.iss"

[Code]
function InitializeSetup(): Boolean;
var
  Lines: TArrayOfString;
  I: Integer;
begin
  LoadStringsFromFile(WorkPath('failures.txt'), Lines);
  for I := 0 to GetArrayLength(Lines) - 1 do
    Emit('text ' + Lines[I] + '|' + QuorvikFailureText(Lines[I]));
  Emit('text raised by a callback|' + QuorvikFailureText('raised by a callback'));
  Done;
  Result := False;
end;
