; GetFileHash from a setup script: the four hash types on the shared
; fixtures against digests made by the system's tools, and the failure codes.
#include "TestLib.iss"

[Code]
procedure CheckDigests;
var
  Lines: TArrayOfString;
  Fields: TStringList;
  I, R: Integer;
  Hash: PAnsiChar;
  What: String;
begin
  { digests.txt: one "name type HEX" line per fixture and hash type. }
  LoadStringsFromFile(DataPath('digests.txt'), Lines);
  Fields := TStringList.Create;
  try
    for I := 0 to GetArrayLength(Lines) - 1 do begin
      SplitFields(Lines[I], Fields);
      What := 'GetFileHash(' + Fields[0] + ', ' + Fields[1] + ')';
      R := GetFileHash(DataPath(Fields[0]), Hash, StrToInt(Fields[1]));
      CheckInt(What + ' result', qrOK, R);
      Check(What + ' digest', Fields[2], String(Hash));
    end;
  finally
    Fields.Free;
  end;
  CheckInt('digest lines read', 20, GetArrayLength(Lines));
end;

{ A failure leaves Hash on an empty text, not on the previous digest. }
procedure CheckFailure(What, Name: String; HashType, Expected: Integer);
var
  Hash: PAnsiChar;
  R: Integer;
begin
  R := GetFileHash(DataPath('abc.txt'), Hash, qhMD5);
  R := GetFileHash(Name, Hash, HashType);
  CheckInt(What + ' result', Expected, R);
  Check(What + ' hash text', '', String(Hash));
end;

procedure CheckFailures;
var
  Writer: TFileStream;
begin
  CheckFailure('missing file', DataPath('no-such-file.bin'), qhSHA256, qrMissing);
  CheckFailure('missing folder', DataPath('no-such-folder\abc.txt'), qhSHA256, qrMissing);
  CheckFailure('a folder', DataPath('folder'), qhSHA256, qrMissing);
  CheckFailure('empty name', '', qhSHA256, qrMissing);
  CheckFailure('hash type 0', DataPath('abc.txt'), 0, qrBadHashType);
  CheckFailure('hash type 3', DataPath('abc.txt'), 3, qrBadHashType);
  CheckFailure('hash type 16', DataPath('abc.txt'), 16, qrBadHashType);
  CheckFailure('hash type -1', DataPath('abc.txt'), -1, qrBadHashType);
  { The type is refused before the name is looked at. }
  CheckFailure('hash type 3, missing file', DataPath('no-such-file.bin'), 3, qrBadHashType);

  { The DLL shares a file it reads with readers only, so a handle with write
    access held by the script makes its open fail. }
  Writer := TFileStream.Create(DataPath('300000.bin'), fmOpenReadWrite or fmShareDenyWrite);
  try
    CheckFailure('file held open for writing', DataPath('300000.bin'), qhSHA1, qrCannotOpen);
  finally
    Writer.Free;
  end;
end;

{ The digest text stays the DLL's until the next call: read after the call
  it must still be this file's digest. }
procedure CheckHandedOutText;
var
  First, Second: PAnsiChar;
  Kept: String;
begin
  GetFileHash(DataPath('abc.txt'), First, qhMD5);
  Kept := String(First);
  Check('digest text copied after the call', '900150983CD24FB0D6963F7D28E17F72', Kept);
  GetFileHash(DataPath('empty.bin'), Second, qhMD5);
  Check('next call hands out its own digest', 'D41D8CD98F00B204E9800998ECF8427E', String(Second));
end;

{ An AnsiString cast of a variable or of ExpandConstant(...) is accepted in
  the argument list (only a cast of a literal is refused by the compiler). }
procedure CheckAnsiStringArguments;
var
  Name: String;
  Hash: PAnsiChar;
begin
  Name := DataPath('abc.txt');
  CheckInt('AnsiString(S) as the file name', qrOK, GetFileHash(AnsiString(Name), Hash, qhMD5));
  Check('AnsiString(S): the digest', '900150983CD24FB0D6963F7D28E17F72', String(Hash));
  CheckInt('AnsiString(ExpandConstant(...)) as the file name', qrOK,
    GetFileHash(AnsiString(ExpandConstant('{param:data}\abc.txt')), Hash, qhSHA1));
  Check('AnsiString(ExpandConstant(...)): the digest', 'A9993E364706816ABA3E25717850C26C9CD0D89D',
    String(Hash));
end;

function InitializeSetup(): Boolean;
begin
  CheckDigests;
  CheckFailures;
  CheckHandedOutText;
  CheckAnsiStringArguments;
  Done;
  Result := False;
end;
