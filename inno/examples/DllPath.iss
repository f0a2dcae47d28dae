; Where the examples take Quorvik.dll from, unless /DQuorvikDll=... says:
; in the unpacked release package the DLL lies two folders up, beside
; README.md; in a source tree it is the win32 preset's build.
#ifndef QuorvikDll
  #if FileExists(AddBackslash(SourcePath) + "..\..\Quorvik.dll")
    #define QuorvikDll "..\..\Quorvik.dll"
  #else
    #define QuorvikDll "..\..\build\win32\Quorvik.dll"
  #endif
#endif
