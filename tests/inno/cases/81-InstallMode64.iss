; 64-bit install mode (ArchitecturesInstallIn64BitMode): {sys} is the
; 64-bit System32, which Setup's own file functions reach, while the 32-bit
; DLL's view of System32 is redirected to SysWOW64. A file written to {sys}
; is missing for the DLL by that name and found by QuorvikSysNative (and
; {sysnative}, from engine 6.0 on), as one file and as the base folder of a
; list.
#include "TestLib.iss"

[Setup]
ArchitecturesInstallIn64BitMode=x64

[Code]
const
  FileName = 'quorvik-install-mode.txt';
  AbcSha256 = 'BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD';

function InitializeSetup: Boolean;
var
  Hash: PAnsiChar;
  List: String;
begin
  Result := False;
  Check('64-bit install mode', 'yes', YesNo(Is64BitInstallMode));
  SaveStringToFile(ExpandConstant('{sys}\') + FileName, 'abc', False);
  Check('Setup sees the file it wrote to {sys}', 'yes', YesNo(FileExists(ExpandConstant('{sys}\') + FileName)));
  try
    CheckInt('the DLL by {sys}', qrMissing, GetFileHashW(ExpandConstant('{sys}\') + FileName, Hash, qhSHA256, nil));
    CheckInt('the DLL by QuorvikSysNative', qrOK, GetFileHashW(QuorvikSysNative + '\' + FileName, Hash, qhSHA256, nil));
    Check('its digest by QuorvikSysNative', AbcSha256, String(Hash));
#if Ver >= EncodeVer(6, 0, 0)
    Check('QuorvikSysNative is {sysnative}', ExpandConstant('{sysnative}'), QuorvikSysNative);
#endif
    List := ExpandConstant('{tmp}\system.sha256');
    SaveStringToFile(List, AbcSha256 + ' *' + FileName + #13#10, False);
    CheckInt('a list with QuorvikSysNative as its base folder', 0,
      CheckHashesFromFileW(List, QuorvikSysNative, nil, False));
    CheckInt('a list with {sys} as its base folder', 1,
      CheckHashesFromFileW(List, ExpandConstant('{sys}'), nil, False));
  finally
    DeleteFile(ExpandConstant('{sys}\') + FileName);
  end;
  Done;
end;
