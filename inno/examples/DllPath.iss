; Where the examples take the DLLs from, unless /DQuorvikDll=... (the 32-bit
; one) or /DQuorvikDll64=... (the 64-bit one) says: in the unpacked release
; package they lie two folders up, beside README.md; in a source tree they
; are the builds of the win32 and win64 presets. The include file carries
; the one that fits the setup, so only that one need exist.
#ifndef QuorvikDll
  #if FileExists(AddBackslash(SourcePath) + "..\..\Quorvik.dll")
    #define QuorvikDll "..\..\Quorvik.dll"
  #else
    #define QuorvikDll "..\..\build\win32\Quorvik.dll"
  #endif
#endif
#ifndef QuorvikDll64
  #if FileExists(AddBackslash(SourcePath) + "..\..\Quorvik64.dll")
    #define QuorvikDll64 "..\..\Quorvik64.dll"
  #else
    #define QuorvikDll64 "..\..\build\win64\Quorvik64.dll"
  #endif
#endif
