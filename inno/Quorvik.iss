; Quorvik.iss - declarations for setup scripts that use Quorvik.dll.
;
; Put Quorvik.dll beside your script (or define QuorvikDll as its path, for
; instance iscc /DQuorvikDll=..\bin\Quorvik.dll) and write
;
;   #include "Quorvik.iss"
;
; before your own sections. This file adds the three functions, the two
; callback types, named codes, QuorvikResultText, QuorvikFailureText,
; QuorvikResetSeries, and the [Files] entry that carries the DLL inside the
; setup (dontcopy: it is never installed). It ends in that [Files] section,
; so a ";" comment may follow the #include line; begin your own code with a
; [Code] line.
;
; Text crosses the boundary as 8-bit text in the system's ANSI code page.
; Where a PAnsiChar is asked for, pass a String expression (a literal, a
; variable, ExpandConstant(...)): it is converted to the ANSI code page for
; the call. AnsiString(S) and AnsiString(ExpandConstant(...)) work there
; too; only a cast of a literal, AnsiString('...'), is refused by the
; compiler ("Type mismatch"). Read the names that callbacks receive, and the
; digest text, with String(...). A name with characters outside the ANSI
; code page does not survive that conversion, so such a file is reported as
; missing.
;
; A new CheckFileHash series: QuorvikResetSeries
; ----------------------------------------------
; The DLL keeps state for as long as it stays loaded:
;   - CheckFileHash adds each file's share (Weight x 10 per mille) to one
;     overall progress figure and starts again from 0 only when a check that
;     read its file brings that figure to 1000 or more. A series whose
;     weights do not add up to 100 (33.33 + 33.33 + 33.34 ends at 999), or
;     whose last file was missing, could not be opened or had a bad hash
;     type, leaves it where it got to, and the next series would start from
;     there.
;   - The text that GetFileHash hands back stays valid only until the next
;     GetFileHash call: copy it (String(Hash)) before calling again.
; Call QuorvikResetSeries before each CheckFileHash series (it costs
; nothing when the DLL is not loaded): it unloads the DLL by the path Setup
; gave it, and the next call of any function loads it afresh with the figure
; at 0. (UnloadDLL('Quorvik.dll') without that path does nothing.) Unloading
; frees the digest text too: a Hash pointer from before is no longer valid.
; The functions work in Setup only (files: takes the DLL out of the setup);
; the uninstaller would need the DLL installed and imported from {app}.
;
; Failures without a result code: QuorvikFailureText
; ---------------------------------------------------
; CheckHashesFromFile has no result, and some failures of any call have no
; result code. The DLL then cleans up and ends the call with an exception,
; which a script catches with try ... except. GetExceptionMessage names
; only the code ("External exception E0510001"); QuorvikFailureText(
; GetExceptionMessage) says it in words:
;   E0510001  the checksum list cannot be opened or read (no callback was
;             called, no log written)
;   E0510002  Hashes.log cannot be created or replaced (every report was
;             made, an earlier log is as it was)
;   E0510003  writing the new Hashes.log failed, a full disk (an earlier
;             log is as it was)
;   E0510004  the DLL ran out of memory
;   E0510005  any other failure inside the DLL
;
; Exceptions in callbacks
; -----------------------
; An exception that a callback raises ends the call: the DLL releases the
; file it was reading, calls the callback no more, and the exception reaches
; the script's try ... except around the call as itself, with its own
; message; the rest of the setup goes on normally. (CheckHashesFromFile is a
; script procedure around the import for this: see there.) A callback may
; still catch its errors itself and answer False to stop instead.

#ifndef QuorvikDll
  #define QuorvikDll "Quorvik.dll"
#endif

[Code]
const
  { Hash type codes: the HashType argument of GetFileHash and CheckFileHash.
    They are bit values, not consecutive numbers: 3 is refused. }
  qhMD5 = 1;
  qhSHA1 = 2;
  qhSHA256 = 4;
  qhSHA512 = 8;

  { Result codes of GetFileHash and CheckFileHash, and the Status of a list
    progress outcome report. }
  qrOK = 0;             { digest computed, or equal to the expected text }
  qrCancelled = -1;     { the callback answered False }
  qrMismatch = -2;      { the file's digest differs from the expected text }
  qrMissing = -3;       { no such file }
  qrBadHashType = -4;   { HashType is not 1, 2, 4 or 8 }
  qrCannotOpen = -5;    { the file exists but cannot be opened or read }

  { Status of a list progress report made while a file is being read, and of
    the missing-file report (FileProgress 0, FileSize 0) made just before its
    outcome report. }
  qsChecking = 1;

type
  { The callback types. Pass a script function of this form with @, or nil
    for no callback: the call then reports nothing and runs as if every
    report was answered True. Never pass a CreateCallback result: that is a
    4-byte code pointer, while the DLL reads a callback as two slots, the
    code and its context, the form in which the host passes a script
    function.

    Called by CheckFileHash after every read of 128 KiB, the last (short or
    empty) one included: OverallProgress is the series' progress in per
    mille, FileSize the file's size in bytes, FileProgress the progress
    within the file in per mille. Answer False to stop: the check then ends
    with qrCancelled. Once more, as a closing report with FileSize 0 and
    FileProgress 1000, when the check ends without reading the file to its
    end (cancelled, missing, cannot open, bad hash type); that answer is
    ignored. Name is the file's name without its folder. }
  TCheckProgress = function(Name: PAnsiChar; OverallProgress: Integer;
    FileSize: Extended; FileProgress: Integer): Boolean;

  { Called by CheckHashesFromFile. While a file is read: after every read,
    with Status = qsChecking and FilesDone = the number of files finished so
    far; answer False to stop the whole batch. For a missing file: once with
    Status = qsChecking, FileProgress 0 and FileSize 0; False stops the batch
    here too. After each file: an outcome report whose Status is that file's
    result code (qrOK, qrCancelled, qrMismatch, qrMissing, qrCannotOpen) and
    whose FilesDone counts it; that answer is ignored. }
  TListProgress = function(Name: PAnsiChar; FileProgress: Integer;
    FileSize: Extended; TotalFiles, FilesDone, Status: Integer): Boolean;

{ Computes the digest of FileName. On qrOK, Hash points to the digest text in
  uppercase hexadecimal (32, 40, 64 or 128 digits); otherwise to an empty
  text. The text belongs to the DLL: copy it with String(Hash). }
function GetFileHash(FileName: PAnsiChar; var Hash: PAnsiChar;
  HashType: Integer): Integer;
  external 'GetFileHash@files:Quorvik.dll stdcall delayload';

{ Checks FileName against ExpectedHash (letter case ignored, nothing
  trimmed). Weight is the file's share of the series in percent; give the
  files of one series weights that add up to 100 so that OverallProgress runs
  once from 0 to 1000. A figure that a huge or infinite weight would take
  beyond the range of Integer stays at its end; a NaN weight has no share. }
function CheckFileHash(FileName, ExpectedHash: PAnsiChar; Weight: Extended;
  Callback: TCheckProgress; HashType: Integer): Integer;
  external 'CheckFileHash@files:Quorvik.dll stdcall delayload';

{ The import of CheckHashesFromFile, under a name of its own: call
  CheckHashesFromFile below, never this. }
procedure QuorvikImportCheckHashesFromFile(ListFileName, BaseFolder: PAnsiChar;
  Callback: TListProgress; WriteLog: Boolean);
  external 'CheckHashesFromFile@files:Quorvik.dll stdcall delayload';

{ Checks every file named in a checksum list (.md5, .sha1, .sha256 or
  .sha512 lines of the form "HEX *relative\path") below BaseFolder. With
  WriteLog set it writes Hashes.log beside the list, replacing an older one.
  It reports only through Callback and the log.

  A script procedure, not the import itself, so that an exception raised in
  Callback reaches the caller's try ... except. When such an exception
  leaves a script callback, the host's script engine takes the callback's
  arguments and result (7 items for a TListProgress) off its stack a second
  time. A call of the import puts only 4 items there, so the other 3 would
  come out of the calling function's frame, and the setup would end with
  "Out Of Stack Range". Called from here, the loss falls on this
  procedure's own frame, which is left at once; the caller's locals stay
  intact. (CheckFileHash puts 6 items on the stack against its callback's
  5 and needs no such procedure.) }
procedure CheckHashesFromFile(ListFileName, BaseFolder: PAnsiChar;
  Callback: TListProgress; WriteLog: Boolean);
begin
  QuorvikImportCheckHashesFromFile(ListFileName, BaseFolder, Callback, WriteLog);
end;

{ A short English text for a result code, for messages and logs. }
function QuorvikResultText(Code: Integer): String;
begin
  case Code of
    qrOK: Result := 'OK';
    qrCancelled: Result := 'cancelled';
    qrMismatch: Result := 'hash mismatch';
    qrMissing: Result := 'file not found';
    qrBadHashType: Result := 'unknown hash type';
    qrCannotOpen: Result := 'file cannot be opened or read';
  else
    Result := 'unknown result ' + IntToStr(Code);
  end;
end;

{ Words for the failure named by the message of an exception that ended a
  call (pass GetExceptionMessage), with its code: "External exception
  E0510001" gives "the checksum list cannot be opened or read (E0510001)".
  Any other message, such as one that a callback raised, comes back as it
  is. }
function QuorvikFailureText(Message: String): String;
var
  Code: String;
  At: Integer;
begin
  At := Pos('E051000', Uppercase(Message));
  if At = 0 then begin
    Result := Message;
    Exit;
  end;
  Code := Uppercase(Copy(Message, At, 8));
  if Code = 'E0510001' then
    Result := 'the checksum list cannot be opened or read'
  else if Code = 'E0510002' then
    Result := 'Hashes.log cannot be created or replaced'
  else if Code = 'E0510003' then
    Result := 'writing the new Hashes.log failed'
  else if Code = 'E0510004' then
    Result := 'the DLL ran out of memory'
  else if Code = 'E0510005' then
    Result := 'a failure inside the DLL'
  else begin
    Result := Message;
    Exit;
  end;
  Result := Result + ' (' + Code + ')';
end;

{ Starts the next CheckFileHash series from 0: unloads the DLL, which Setup
  keeps as Quorvik.dll in its temporary folder, so that the next call of any
  function loads it afresh. }
procedure QuorvikResetSeries;
begin
  UnloadDLL(ExpandConstant('{tmp}') + '\Quorvik.dll');
end;

[Files]
Source: "{#QuorvikDll}"; DestName: "Quorvik.dll"; Flags: dontcopy
