; QuorvikList.iss: the checksum list of a folder, made while the setup
; compiles and installed with it, so that the list always matches what the
; setup carries, nested folders and names in any alphabet included.
;
;   #include "QuorvikList.iss"      (at the top, before any section: its
;                                    comments are script text)
;
;   [Files]
;   Source: "payload\*"; DestDir: "{app}"; Flags: recursesubdirs createallsubdirs
;   #emit QuorvikList("payload", "{app}", "files.sha256")
;
; QuorvikList(Folder, DestDir, ListName[, Comment]) runs quorvik-list.exe on
; Folder (a folder relative to the script's, or a full path) while the
; script is preprocessed, and gives the [Files] line that installs the list
; as DestDir\ListName; #emit writes that line into the section. (Inline,
; {#...} would end at the first "}" of "{app}".) Comment, when given,
; becomes the list's first line, a comment (quorvik-list -c):
;   #emit QuorvikList("payload", "{app}", "files.sha256", "release 2.1")
; The list's extension (.md5, .sha1, .sha256, .sha384, .sha512) chooses the
; algorithm; its names are relative to Folder, so on the target
; machine check it with DestDir as the base folder:
;   CheckHashesFromFile(ExpandConstant('{app}\files.sha256'), ExpandConstant('{app}'), ...)
; (a .sha384 list with CheckHashesFromFileW, which alone reads SHA-384)
;
; quorvik-list.exe (the 64-bit Windows build, in windows-x86_64\ of the
; release) is looked for beside the script; define QuorvikListTool before
; the #include to give another place. When it cannot run, or refuses the
; folder (a name that Windows cannot hold, names that differ only in letter
; case, a file that cannot be read), the compile stops with "QuorvikList
; failed - " and the reason (with ISPP 6.2 and later also the folder and the
; command to run by hand to see the tool's own message).

#ifndef QuorvikListTool
  #define QuorvikListTool AddBackslash(SourcePath) + "quorvik-list.exe"
#endif

; A full path as it is; anything else is taken from the script's folder. A
; trailing backslash would escape the closing quote on the command line.
#define QuorvikListFullPath(str Path) ( \
  Local[0] = (Copy(Path, 2, 1) == ":" || Copy(Path, 1, 2) == "\\") ? Path : AddBackslash(SourcePath) + Path, \
  Copy(Local[0], Len(Local[0]), 1) == "\" ? Copy(Local[0], 1, Len(Local[0]) - 1) : Local[0])

; What stops the compile: "QuorvikList failed - " and What, then Details.
; ISPP 6.2 and later have Error(). In older ones the text becomes the source
; of the [Files] line, a file that does not exist, so that the compiler
; stops there and shows it; it must hold no colon there (the compiler takes
; what stands before one for a prefix), so Details, which holds paths, is
; left out.
#if PREPROCVER >= EncodeVer(6, 2, 0, 0)
  #define QuorvikListFailure(str What, str Details) Error("QuorvikList failed - " + What + Details)
#else
  #define QuorvikListFailure(str What, str Details) \
    "Source: ""QuorvikList failed - " + What + """; DestDir: ""{tmp}"""
#endif

; Each list gets a name of its own in the temporary folder, ending in
; ListName so that its extension still chooses the algorithm. The compiler
; reads it after the preprocessor has finished, so a second quorvik-list,
; started without waiting for it, removes it once the compiler has ended
; (ISCC; in the Compil32 window, once that window is closed).
; A double quote in Comment reaches the tool escaped as \".
#define QuorvikList(str Folder, str DestDir, str ListName, str Comment = "") ( \
  Local[0] = QuorvikListFullPath(Folder), \
  Local[1] = AddBackslash(GetEnv("TEMP")) + "QuorvikList-" + \
    GetDateTimeString("yyyymmddhhnnsszzz", "", "") + "-" + Str(__COUNTER__) + "-" + ListName, \
  !FileExists(QuorvikListTool) ? \
    QuorvikListFailure("quorvik-list.exe not found", " at " + QuorvikListTool + \
      "; put it beside the script or define QuorvikListTool before the #include") : ( \
  Local[3] = Comment == "" ? "" : "-c """ + StringChange(Comment, """", "\""") + """ ", \
  Local[2] = Exec(QuorvikListTool, "-q --no-progress " + Local[3] + "-o """ + Local[1] + """ """ + Local[0] + """", \
    SourcePath, 1, SW_HIDE), \
  Local[2] != 0 ? \
    QuorvikListFailure("quorvik-list.exe exit status " + Str(Local[2]), " on the folder " + \
      Local[0] + "; run quorvik-list -o " + ListName + " " + Local[0] + " to see why") : \
  ( Exec(QuorvikListTool, "--remove-when-parent-ends """ + Local[1] + """", SourcePath, 0, SW_HIDE), \
  "Source: """ + Local[1] + """; DestDir: """ + DestDir + """; DestName: """ + ListName + """")))
