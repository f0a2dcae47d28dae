; Quorvik.iss - declarations for setup scripts that use Quorvik.dll, or
; Quorvik64.dll in a 64-bit setup.
;
; Put Quorvik.dll (and, for 64-bit setups, Quorvik64.dll) beside your script,
; or name their paths with QuorvikDll and QuorvikDll64 (below), and write
;
;   [Setup]
;   ...
;   #include "Quorvik.iss"
;
; after your [Setup] section and before your other sections. This file adds
; the seven functions, the four callback types, named codes,
; QuorvikResultText, QuorvikBatchResultText, QuorvikFailureText (in the
; setup's language, see below), QuorvikText, QuorvikMessages,
; QuorvikSysNative (64-bit install mode: see there),
; QuorvikResetSeries, and the [Files] entry that carries the DLL inside the
; setup (dontcopy: it is never installed). It ends in that [Files] section,
; so a ";" comment may follow the #include line; begin your own code with a
; [Code] line.
;
; Which DLL: Quorvik.dll or Quorvik64.dll
; ---------------------------------------
; A 64-bit Setup (SetupArchitecture=x64, Inno Setup 7) cannot load a 32-bit
; DLL, and a 32-bit one cannot load a 64-bit DLL. This file carries
; Quorvik64.dll when the [Setup] section above the #include line says
; SetupArchitecture=x64 (letter case and blanks around it do not matter),
; and Quorvik.dll otherwise: without the setting, with SetupArchitecture=x86,
; and on engines that do not know the directive (they refuse it, so a script
; for them has none). The preprocessor reads the setting with SetupSetting,
; which sees only the lines above the #include: a [Setup] section that comes
; after it, or SetupArchitecture given after the #include, leaves the 32-bit
; DLL in a 64-bit setup, which cannot load it.
;
; Either DLL goes into the setup as Quorvik.dll, so the declarations below,
; QuorvikResetSeries and the {tmp} path are the same for both, and so are
; the callback types (a 64-bit host reads Extended as 8 bytes by itself).
;
; Where the DLLs come from, each by its own define, which a script or the
; command line may give before the #include:
;   QuorvikDll    the 32-bit DLL, default "Quorvik.dll" beside the script
;                 (iscc /DQuorvikDll=..\bin\Quorvik.dll)
;   QuorvikDll64  the 64-bit DLL, default "Quorvik64.dll" beside the script
;                 (iscc /DQuorvikDll64=..\bin\Quorvik64.dll)
; Only the one that the setup carries needs to exist. QuorvikChosenDll, set
; here, is the path of that one, for a script that installs the DLL too.
;
; The wide functions and the 8-bit ones
; -------------------------------------
; GetFileHashW, CheckFileHashW and CheckHashesFromFileW take every text as
; a String (UTF-16), so a name in any alphabet reaches the file and comes
; back unchanged, whatever the machine's code page, and a path may be
; longer than 260 characters. Use them. Their callbacks (TCheckProgressW,
; TListProgressW) get Name as a String too: use it as any String, keep it
; after the call if you like. CheckHashesFromFileW has a result: the number
; of listed files that are not intact, or a negative qb code; treat anything
; but 0 as "not verified". CheckHashesFromFileExW is CheckHashesFromFileW
; with a number of threads that read and hash the files ahead on several
; processor cores: the same reports, log and result, sooner. SHA-384
; (qhSHA384, .sha384 lists) is the wide functions' alone.
;
; GetFileHash, CheckFileHash and CheckHashesFromFile, the 8-bit functions,
; stay for the scripts that use them, with the four algorithms they always
; had. Their text crosses the boundary as
; 8-bit text in the system's ANSI code page. Where a PAnsiChar is asked for,
; pass a String expression (a literal, a variable, ExpandConstant(...)): it
; is converted to the ANSI code page for the call. AnsiString(S) and
; AnsiString(ExpandConstant(...)) work there too; only a cast of a literal,
; AnsiString('...'), is refused by the compiler ("Type mismatch"). Read the
; names that their callbacks receive, and the digest text, with String(...).
; A name with characters outside the ANSI code page does not survive that
; conversion, so such a file is reported as missing (never a look-alike
; that the code page holds: under 1252 a Polish l with stroke is not an l);
; the names that their callbacks get and their log show "?" for such a
; character.
;
; A new CheckFileHash series: QuorvikResetSeries
; ----------------------------------------------
; The DLL keeps state for as long as it stays loaded:
;   - CheckFileHash and CheckFileHashW add each file's share (Weight x 10
;     per mille) to one overall progress figure, which starts again from 0
;     only when a check that read its file brings it to 1000 or more. A series whose
;     weights do not add up to 100 (33.33 + 33.33 + 33.34 ends at 999), or
;     whose last file was missing, could not be opened or had a bad hash
;     type, leaves it where it got to, and the next series would start from
;     there.
;   - The text that GetFileHash and GetFileHashW hand back stays valid only
;     until the next call of either: copy it (String(Hash)) before calling
;     again.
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
; result code (CheckHashesFromFileW reports the list and log failures in
; its result; only the last two below remain for it). The DLL then cleans
; up and ends the call with an exception, which a script catches with
; try ... except. GetExceptionMessage names
; only the code ("External exception E0510001"); QuorvikFailureText(
; GetExceptionMessage) says it in words:
;   E0510001  the checksum list cannot be opened or read, or is no file on
;             disk (a pipe, a device such as COM1 or CON: refused at
;             once); no callback was called, no log written
;   E0510006  the checksum list is damaged: invalid UTF-8 after a UTF-8
;             mark, or a zero byte with more than padding after it (no
;             callback was called, no log written)
;   E0510002  Hashes.log cannot be created or replaced (every report was
;             made, an earlier log is as it was)
;   E0510003  writing the new Hashes.log failed, a full disk (an earlier
;             log is as it was)
;   E0510004  the DLL ran out of memory
;   E0510005  any other failure inside the DLL
;
; Texts in the setup's language
; -----------------------------
; QuorvikResultText, QuorvikBatchResultText and QuorvikFailureText give
; custom messages (QuorvikResultOK, QuorvikBatchStopped, ...), which the
; folder Languages beside this file holds in English and in every language
; of Inno Setup's own translations, one messages file per language
; (English.islu, French.islu, ...; UTF-8, which the engines before 6 read
; only from a file named .islu). Name Quorvik's file after the language's
; own one in its MessagesFile, with QuorvikMessages("<Language>") giving its
; path:
;
;   [Languages]
;   Name: "en"; MessagesFile: "compiler:Default.isl,{#QuorvikMessages("English")}"
;   Name: "pl"; MessagesFile: "compiler:Languages\Polish.isl,{#QuorvikMessages("Polish")}"
;
; or #include "QuorvikLanguages.iss" for every language that both the
; compiler and Quorvik have. Give it to every language the script declares:
; a language without it gets the first declared language's texts (the
; compiler warns). A script without any gets the English ones. The
; script's own [CustomMessages] replace any of them, for one language
; (pl.QuorvikResultMismatch=...) or all. QuorvikLanguagesDir, the folder of
; these files, may be defined before the #include. Hashes.log keeps its
; English words whatever the language: tools read it.
;
; The order of the sections
; -------------------------
; #include this file after [Setup]. An engine that builds 64-bit setups
; (Inno Setup 7) needs the [Setup] section above the #include to choose the
; DLL, and stops the compile with a message saying so when it finds none
; (no AppName above); the engines before 7 build 32-bit setups only and
; take the 32-bit DLL wherever the #include stands.
;
; Exceptions in callbacks
; -----------------------
; An exception that a callback raises ends the call: the DLL releases the
; file it was reading, calls the callback no more, and the exception reaches
; the script's try ... except around the call as itself, with its own
; message; the rest of the setup goes on normally. (CheckHashesFromFile,
; CheckHashesFromFileW and CheckHashesFromFileExW are script functions
; around the imports for this: see there.) A callback may still catch its
; errors itself and answer False to stop instead.

#ifndef QuorvikDll
  #define QuorvikDll "Quorvik.dll"
#endif
#ifndef QuorvikDll64
  #define QuorvikDll64 "Quorvik64.dll"
#endif
; Only where the engine can build 64-bit setups does the choice depend on
; the [Setup] section, so only there must it stand above: see "The order of
; the sections". QuorvikEngineBuilds64=1 on the command line makes an older
; engine check the order as such an engine does.
#ifndef QuorvikEngineBuilds64
  #define QuorvikEngineBuilds64 Ver >= EncodeVer(7, 0, 0)
#endif
#if Int(QuorvikEngineBuilds64) && SetupSetting("AppName") == ""
  #error Quorvik.iss: #include it after the [Setup] section (with AppName and, for a 64-bit setup, SetupArchitecture=x64): it reads SetupArchitecture there to choose between Quorvik.dll and Quorvik64.dll
#endif
; The [Setup] lines above this one decide: see "Which DLL" above.
#if LowerCase(Trim(SetupSetting("SetupArchitecture"))) == "x64"
  #define QuorvikChosenDll QuorvikDll64
  #define QuorvikSetupIs64 1
#else
  #define QuorvikChosenDll QuorvikDll
  #define QuorvikSetupIs64 0
#endif

; The messages files of Quorvik's texts, one per language: see "Texts in the
; setup's language".
#ifndef QuorvikLanguagesDir
  #define QuorvikLanguagesDir AddBackslash(ExtractFilePath(__PATHFILENAME__)) + "Languages\"
#endif
#define QuorvikMessages(str Language) AddBackslash(QuorvikLanguagesDir) + Language + ".islu"

[Code]
const
  { Hash type codes: the HashType argument of GetFileHash(W) and
    CheckFileHash(W). They are bit values, not consecutive numbers: 3 is
    refused. qhSHA384 is for the wide functions only: GetFileHash and
    CheckFileHash refuse it with qrBadHashType. }
  qhMD5 = 1;
  qhSHA1 = 2;
  qhSHA256 = 4;
  qhSHA512 = 8;
  qhSHA384 = 16;

  { Result codes of GetFileHash(W) and CheckFileHash(W), and the Status of a
    list progress outcome report. }
  qrOK = 0;             { digest computed, or equal to the expected text }
  qrCancelled = -1;     { the callback answered False }
  qrMismatch = -2;      { the file's digest differs from the expected text }
  qrMissing = -3;       { no such file; also a device's name: CON, NUL, COM1,
                          nul.txt, the ports COM1-COM3 and LPT1-LPT3 written
                          with a superscript digit, ... (never opened) }
  qrBadHashType = -4;   { HashType is not 1, 2, 4 or 8 (nor 16 for the wide
                          functions) }
  qrCannotOpen = -5;    { the file exists but cannot be opened or read, or it
                          is no file on disk (a pipe, a device) }

  { The result of CheckHashesFromFileW when it is not the number of listed
    files that are not intact (0 or more; 0: the list named at least one
    file and every one was intact). }
  qbStopped = -1;         { the callback answered False }
  qbListUnreadable = -5;  { the list cannot be opened or read, is no file on disk (a pipe, a
                            device: refused at once), or is damaged; no callback was made }
  qbNoEntries = -6;       { the list names no file: only comments, or no list type by its name }
  qbLogNotWritten = -7;   { Hashes.log could not be written (also when another
                            program held it open for longer than about
                            250 ms); every report was made }
  qbBadThreads = -8;      { CheckHashesFromFileExW: Threads is negative; nothing was read }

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

  { The callbacks of the wide functions: the same reports at the same
    moments, but Name is a String with every character intact. The DLL
    hands it over as UTF-16 text laid out like the host's own string
    constants, which the host copies when the script takes it. For
    GetFileHashW and CheckFileHashW it is the file's name without its
    folder; for CheckHashesFromFileW the entry's path as the list gives it
    (locales\fr\help.html), for a line in none of the list formats that
    line's text. Never declare Name as PAnsiChar here: only its first
    character would show. GetFileHashW calls TCheckProgressW as if the file
    were a whole series: OverallProgress is the file's own progress. }
  TCheckProgressW = function(Name: String; OverallProgress: Integer;
    FileSize: Extended; FileProgress: Integer): Boolean;
  TListProgressW = function(Name: String; FileProgress: Integer;
    FileSize: Extended; TotalFiles, FilesDone, Status: Integer): Boolean;

{ Computes the digest of FileName, any path of any length. On qrOK, Hash
  points to the digest text in uppercase hexadecimal (32, 40, 64 or 128
  digits); otherwise to an empty text. The text belongs to the DLL: copy it
  with String(Hash). Callback (or nil) hears of every read and may stop the
  pass with False: qrCancelled. }
function GetFileHashW(FileName: String; var Hash: PAnsiChar; HashType: Integer;
  Callback: TCheckProgressW): Integer;
  external 'GetFileHashW@files:Quorvik.dll stdcall delayload';

{ CheckFileHash for any path: blanks, tabs and line breaks around
  ExpectedHash are ignored, letter case too. The same series figure as
  CheckFileHash. }
function CheckFileHashW(FileName, ExpectedHash: String; Weight: Extended;
  Callback: TCheckProgressW; HashType: Integer): Integer;
  external 'CheckFileHashW@files:Quorvik.dll stdcall delayload';

{ The import of CheckHashesFromFileW, under a name of its own: call
  CheckHashesFromFileW below, never this. }
function QuorvikImportCheckHashesFromFileW(ListFileName, BaseFolder: String;
  Callback: TListProgressW; WriteLog: Boolean): Integer;
  external 'CheckHashesFromFileW@files:Quorvik.dll stdcall delayload';

{ Checks every file named in a checksum list below BaseFolder: the lists of
  CheckHashesFromFile and those of common tools (GNU "HEX  name" and
  "HEX *name", escaped or not, BSD "SHA256 (name) = HEX"; the names
  SHA256SUMS and *.sha256sum beside *.sha256, for each algorithm, SHA-384
  included; UTF-8 with or without its mark, or UTF-16). With WriteLog set it
  writes Hashes.log beside the list in UTF-8. The result: the number of listed files that are
  not intact, or qbStopped, qbListUnreadable, qbNoEntries, qbLogNotWritten.
  The names are joined to BaseFolder as CheckHashesFromFile joins them.

  A script function around the import, as CheckHashesFromFile is and for
  the same reason: the import puts 5 items on the script stack against its
  callback's 7, so an exception leaving the callback would take 2 of them
  from the caller's frame. The other wide functions put as many as their
  callbacks take and need no such function. }
function CheckHashesFromFileW(ListFileName, BaseFolder: String;
  Callback: TListProgressW; WriteLog: Boolean): Integer;
begin
  Result := QuorvikImportCheckHashesFromFileW(ListFileName, BaseFolder, Callback, WriteLog);
end;

{ The import of CheckHashesFromFileExW, under a name of its own: call
  CheckHashesFromFileExW below, never this. }
function QuorvikImportCheckHashesFromFileExW(ListFileName, BaseFolder: String;
  Callback: TListProgressW; WriteLog: Boolean; Threads: Integer): Integer;
  external 'CheckHashesFromFileExW@files:Quorvik.dll stdcall delayload';

{ CheckHashesFromFileW with the files read and hashed on several processor
  cores at once: the same reports in the same order with the same figures,
  the same Hashes.log (apart from its time stamps) and the same result,
  whatever Threads says. The callback is still called on the setup's own
  thread, one report after another, in list order, and False stops the
  batch as before; when the call returns, every file is closed and no
  thread of the DLL is left.

  Threads: 1 reads one file after another, exactly as CheckHashesFromFileW;
  0 uses one worker per logical processor, at most 8 (two until a file
  of more than 128 KiB comes up: small files only queue for the opens
  with more); 2 or more uses that
  many workers, at most 64. Never more workers than the list has files. A
  negative Threads gives qbBadThreads. Pass 0 for files just installed on
  the local disk (they are in the memory cache, and the work is the
  processors'); pass 1 for files on an optical disc, a network share or a
  spinning disk, where reads of several files at once make the drive seek.

  A script function around the import for the reason CheckHashesFromFileW
  has one: the import puts 6 items on the script stack against its
  callback's 7. }
function CheckHashesFromFileExW(ListFileName, BaseFolder: String;
  Callback: TListProgressW; WriteLog: Boolean; Threads: Integer): Integer;
begin
  Result := QuorvikImportCheckHashesFromFileExW(ListFileName, BaseFolder, Callback, WriteLog,
    Threads);
end;

{ Computes the digest of FileName. On qrOK, Hash points to the digest text in
  uppercase hexadecimal (32, 40, 64 or 128 digits; GetFileHashW also 96 for
  qhSHA384); otherwise to an empty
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
  .sha512 lines of the form "HEX *relative\path"; not .sha384, which only
  CheckHashesFromFileW reads) below BaseFolder. With
  WriteLog set it writes Hashes.log beside the list, replacing an older one.
  It reports only through Callback and the log.

  Each name is appended to BaseFolder after one backslash; an empty
  BaseFolder is the root of the current drive. A name that would make the
  path another kind than BaseFolder's (after '' or '\': "\?\D:\x", another
  drive; "\.\pipe\x", a named pipe; "\server\share"; "??\D:\x") is
  reported missing and never opened. ".." in a name is followed: the list
  decides which files it names.

  A script procedure, not the import itself, so that an exception raised in
  Callback reaches the caller's try ... except. When such an exception
  leaves a script callback, the host's script engine takes the callback's
  arguments and result (7 items for a TListProgress) off its stack a second
  time. A call of the import puts only 4 items there, so the other 3 would
  come out of the calling function's frame, and the setup would end with
  "Out Of Stack Range". Called from here, the loss falls on this
  procedure's own frame, which is left at once; the caller's locals stay
  intact. (CheckFileHash puts 6 items on the stack against its callback's
  5 and needs no such procedure.) An import that puts fewer items on the
  stack than its callback's arguments and result is declared the same way:
  under a QuorvikImport name, with the public name a script procedure or
  function of the same parameters that calls it. }
procedure CheckHashesFromFile(ListFileName, BaseFolder: PAnsiChar;
  Callback: TListProgress; WriteLog: Boolean);
begin
  QuorvikImportCheckHashesFromFile(ListFileName, BaseFolder, Callback, WriteLog);
end;

{ The custom message Name in the setup's language, or English when no
  messages file of the setup holds it. }
function QuorvikText(Name, English: String): String;
begin
  try
    Result := CustomMessage(Name);
  except
    Result := English;
  end;
end;

{ A short text for a result code, for messages, in the setup's language. }
function QuorvikResultText(Code: Integer): String;
begin
  case Code of
    qrOK: Result := QuorvikText('QuorvikResultOK', 'OK');
    qrCancelled: Result := QuorvikText('QuorvikResultCancelled', 'cancelled');
    qrMismatch: Result := QuorvikText('QuorvikResultMismatch', 'hash mismatch');
    qrMissing: Result := QuorvikText('QuorvikResultMissing', 'file not found');
    qrBadHashType: Result := QuorvikText('QuorvikResultBadHashType', 'unknown hash type');
    qrCannotOpen: Result := QuorvikText('QuorvikResultCannotOpen', 'file cannot be opened or read');
  else
    Result := FmtMessage(QuorvikText('QuorvikResultUnknown', 'unknown result %1'), [IntToStr(Code)]);
  end;
end;

{ A short text for a result of CheckHashesFromFileW, in the setup's
  language. }
function QuorvikBatchResultText(Code: Integer): String;
begin
  case Code of
    0: Result := QuorvikText('QuorvikBatchIntact', 'every listed file is intact');
    1: Result := QuorvikText('QuorvikBatchOneNotIntact', '1 listed file is not intact');
    qbStopped: Result := QuorvikText('QuorvikBatchStopped', 'stopped');
    qbListUnreadable: Result := QuorvikText('QuorvikBatchListUnreadable',
      'the checksum list cannot be opened or read, or is damaged');
    qbNoEntries: Result := QuorvikText('QuorvikBatchNoEntries', 'the checksum list names no file');
    qbLogNotWritten: Result := QuorvikText('QuorvikBatchLogNotWritten', 'Hashes.log could not be written');
    qbBadThreads: Result := QuorvikText('QuorvikBatchBadThreads', 'the number of threads is negative');
  else
    if Code > 0 then
      Result := FmtMessage(QuorvikText('QuorvikBatchNotIntact',
        '%1 listed files are not intact'), [IntToStr(Code)])
    else
      Result := FmtMessage(QuorvikText('QuorvikResultUnknown', 'unknown result %1'), [IntToStr(Code)]);
  end;
end;

{ Words for the failure named by the message of an exception that ended a
  call (pass GetExceptionMessage), in the setup's language, with its code:
  "External exception E0510001" gives "the checksum list cannot be opened
  or read (E0510001)". Any other message, such as one that a callback
  raised, comes back as it is. }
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
    Result := QuorvikText('QuorvikFailureListUnreadable', 'the checksum list cannot be opened or read')
  else if Code = 'E0510006' then
    Result := QuorvikText('QuorvikFailureListDamaged', 'the checksum list is damaged')
  else if Code = 'E0510002' then
    Result := QuorvikText('QuorvikFailureLogNotCreated', 'Hashes.log cannot be created or replaced')
  else if Code = 'E0510003' then
    Result := QuorvikText('QuorvikFailureLogNotWritten', 'writing the new Hashes.log failed')
  else if Code = 'E0510004' then
    Result := QuorvikText('QuorvikFailureOutOfMemory', 'the DLL ran out of memory')
  else if Code = 'E0510005' then
    Result := QuorvikText('QuorvikFailureInternal', 'a failure inside the DLL')
  else begin
    Result := Message;
    Exit;
  end;
  Result := Result + ' (' + Code + ')';
end;

(* The 64-bit System32 folder, which {sys} names in 64-bit install mode
  (ArchitecturesInstallIn64BitMode), as the DLL reaches it: Windows shows a
  32-bit process SysWOW64 by the name System32, and only Sysnative leads it
  to the 64-bit folder, so a file installed to {sys} is missing for the DLL
  by {sys}. Otherwise {sys} itself. The same as {sysnative}, which engines
  before 6.0 lack. *)
function QuorvikSysNative: String;
begin
#if QuorvikSetupIs64
  Result := ExpandConstant('{sys}');
#else
  if Is64BitInstallMode then
    Result := ExpandConstant('{win}') + '\Sysnative'
  else
    Result := ExpandConstant('{sys}');
#endif
end;

{ Starts the next CheckFileHash series from 0: unloads the DLL, which Setup
  keeps as Quorvik.dll in its temporary folder, so that the next call of any
  function loads it afresh. }
procedure QuorvikResetSeries;
begin
  UnloadDLL(ExpandConstant('{tmp}') + '\Quorvik.dll');
end;

[Files]
Source: "{#QuorvikChosenDll}"; DestName: "Quorvik.dll"; Flags: dontcopy
