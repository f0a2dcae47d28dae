; Quorvik.iss - declarations for setup scripts that use Quorvik.dll.
;
; Put Quorvik.dll beside your script (or define QuorvikDll as its path, for
; instance iscc /DQuorvikDll=..\bin\Quorvik.dll) and write
;
;   #include "Quorvik.iss"
;
; before your own [Code]. This file adds the [Files] entry that carries the
; DLL inside the setup (dontcopy: it is never installed), the three imports,
; the two callback types, named codes and QuorvikResultText.
;
; Text crosses the boundary as 8-bit text in the system's ANSI code page.
; Where a PAnsiChar is asked for, pass a String expression (a literal, a
; variable, ExpandConstant(...)): it is converted to the ANSI code page for
; the call. Only an AnsiString(...) cast inside the argument list is refused
; by the compiler ("Type mismatch"); assign to a variable instead. Read the
; names that callbacks receive, and the digest text, with String(...).
; A name with characters outside the ANSI code page does not survive that
; conversion, so such a file is reported as missing.
;
; When to call UnloadDLL
; ----------------------
; The DLL keeps state for as long as it stays loaded:
;   - CheckFileHash adds each file's share (Weight x 10 per mille) to one
;     overall progress figure and starts again from 0 only when a check that
;     read its file brings that figure to 1000 or more. A series whose
;     weights do not add up to 100, or whose last file was missing, could not
;     be opened or had a bad hash type, leaves it where it got to, and the
;     next series would start from there.
;   - The text that GetFileHash hands back stays valid only until the next
;     GetFileHash call: copy it (String(Hash)) before calling again.
; Loading is delayed until the first call. To start a new CheckFileHash
; series from 0 after such an unfinished series, unload the DLL:
;
;   UnloadDLL(ExpandConstant('{tmp}\Quorvik.dll'));
;
; The next call of any import loads it afresh. Unloading frees the digest
; text too: a Hash pointer from before is no longer valid. Setup unloads the
; DLL by itself at exit, so a script whose series always add up to 100 and
; end with a file that was read never needs to call UnloadDLL. The imports
; work in Setup only (files: takes the DLL out of the setup); the
; uninstaller would need the DLL installed and imported from {app}.
;
; Failures without a result code
; ------------------------------
; CheckHashesFromFile has no result, and some failures of any call have no
; result code. The DLL then cleans up and ends the call with an exception,
; which a script catches with try ... except; GetExceptionMessage names the
; code ("External exception E0510001"):
;   E0510001  the checksum list cannot be opened or read (no callback was
;             called, no log written)
;   E0510002  Hashes.log cannot be created or replaced (every report was
;             made, an earlier log is as it was)
;   E0510003  writing the new Hashes.log failed, a full disk (an earlier
;             log is as it was)
;   E0510004  the DLL ran out of memory
;   E0510005  any other failure inside the DLL
; An exception that a callback raises reaches the script's handler as
; itself, after the DLL has released the file it was reading.
;
; Exceptions in callbacks
; -----------------------
; Catch errors inside your callbacks and answer False to stop instead of
; letting an exception leave them. An exception that leaves a TListProgress
; callback ends the whole setup: Inno Setup 6.4.1 cannot unwind a script
; callback with that many arguments ("Out Of Stack Range"), whatever the
; DLL does. The pattern:
;
;   function OnProgress(...): Boolean;
;   begin
;     Result := not StopWanted;
;     try
;       ... update the page ...
;     except
;       Failure := GetExceptionMessage;
;       Result := False;
;     end;
;   end;

#ifndef QuorvikDll
  #define QuorvikDll "Quorvik.dll"
#endif

[Files]
Source: "{#QuorvikDll}"; DestName: "Quorvik.dll"; Flags: dontcopy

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
  { Pass a function of one of these types with @, or nil for no callback: the
    call then reports nothing and runs as if every report was answered True.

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

{ Checks every file named in a checksum list (.md5, .sha1, .sha256 or
  .sha512 lines of the form "HEX *relative\path") below BaseFolder. With
  WriteLog set it writes Hashes.log beside the list, replacing an older one.
  It reports only through Callback and the log. }
procedure CheckHashesFromFile(ListFileName, BaseFolder: PAnsiChar;
  Callback: TListProgress; WriteLog: Boolean);
  external 'CheckHashesFromFile@files:Quorvik.dll stdcall delayload';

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
