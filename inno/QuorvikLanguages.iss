[Languages]
; QuorvikLanguages.iss - a [Languages] section (beginning on the line
; above, so that these comments are comments after any section) with every language that both
; the compiler and Quorvik have, each with Quorvik's texts:
;
;   #include "Quorvik.iss"
;   #include "QuorvikLanguages.iss"
;
; after Quorvik.iss, which gives the messages files' folder. English comes
; first, so it is the language of a setup whose machine speaks none of the
; others. Each language is named as the compiler's file is, in lower case
; ("english", "french", "brazilianportuguese"), so [CustomMessages] may
; give it a text of its own (french.QuorvikVerifyCaption=...). The set
; depends on the engine: Greek, Nepali, Scottish Gaelic and Serbian ship
; with 5.5.x and 5.6.x only, Arabic, Swedish and Tamil with 6.4 only, for
; instance. QuorvikLanguageNames holds the names declared, each followed by
; a comma.

; The compiler's messages file for Language, or "" when it has none.
#define QuorvikCompilerMessages(str Language) \
  Language == "English" ? "compiler:Default.isl" : \
  FileExists(CompilerPath + "Languages\" + Language + ".isl") ? "compiler:Languages\" + Language + ".isl" : \
  FileExists(CompilerPath + "Languages\" + Language + ".islu") ? "compiler:Languages\" + Language + ".islu" : ""
#define QuorvikLanguageNames ""

#if QuorvikCompilerMessages("English") != ""
Name: "english"; MessagesFile: "{#QuorvikCompilerMessages("English")},{#QuorvikMessages("English")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "english,"
#endif
#if QuorvikCompilerMessages("Arabic") != ""
Name: "arabic"; MessagesFile: "{#QuorvikCompilerMessages("Arabic")},{#QuorvikMessages("Arabic")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "arabic,"
#endif
#if QuorvikCompilerMessages("Armenian") != ""
Name: "armenian"; MessagesFile: "{#QuorvikCompilerMessages("Armenian")},{#QuorvikMessages("Armenian")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "armenian,"
#endif
#if QuorvikCompilerMessages("BrazilianPortuguese") != ""
Name: "brazilianportuguese"; MessagesFile: "{#QuorvikCompilerMessages("BrazilianPortuguese")},{#QuorvikMessages("BrazilianPortuguese")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "brazilianportuguese,"
#endif
#if QuorvikCompilerMessages("Bulgarian") != ""
Name: "bulgarian"; MessagesFile: "{#QuorvikCompilerMessages("Bulgarian")},{#QuorvikMessages("Bulgarian")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "bulgarian,"
#endif
#if QuorvikCompilerMessages("Catalan") != ""
Name: "catalan"; MessagesFile: "{#QuorvikCompilerMessages("Catalan")},{#QuorvikMessages("Catalan")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "catalan,"
#endif
#if QuorvikCompilerMessages("Corsican") != ""
Name: "corsican"; MessagesFile: "{#QuorvikCompilerMessages("Corsican")},{#QuorvikMessages("Corsican")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "corsican,"
#endif
#if QuorvikCompilerMessages("Czech") != ""
Name: "czech"; MessagesFile: "{#QuorvikCompilerMessages("Czech")},{#QuorvikMessages("Czech")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "czech,"
#endif
#if QuorvikCompilerMessages("Danish") != ""
Name: "danish"; MessagesFile: "{#QuorvikCompilerMessages("Danish")},{#QuorvikMessages("Danish")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "danish,"
#endif
#if QuorvikCompilerMessages("Dutch") != ""
Name: "dutch"; MessagesFile: "{#QuorvikCompilerMessages("Dutch")},{#QuorvikMessages("Dutch")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "dutch,"
#endif
#if QuorvikCompilerMessages("Finnish") != ""
Name: "finnish"; MessagesFile: "{#QuorvikCompilerMessages("Finnish")},{#QuorvikMessages("Finnish")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "finnish,"
#endif
#if QuorvikCompilerMessages("French") != ""
Name: "french"; MessagesFile: "{#QuorvikCompilerMessages("French")},{#QuorvikMessages("French")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "french,"
#endif
#if QuorvikCompilerMessages("German") != ""
Name: "german"; MessagesFile: "{#QuorvikCompilerMessages("German")},{#QuorvikMessages("German")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "german,"
#endif
#if QuorvikCompilerMessages("Greek") != ""
Name: "greek"; MessagesFile: "{#QuorvikCompilerMessages("Greek")},{#QuorvikMessages("Greek")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "greek,"
#endif
#if QuorvikCompilerMessages("Hebrew") != ""
Name: "hebrew"; MessagesFile: "{#QuorvikCompilerMessages("Hebrew")},{#QuorvikMessages("Hebrew")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "hebrew,"
#endif
#if QuorvikCompilerMessages("Hungarian") != ""
Name: "hungarian"; MessagesFile: "{#QuorvikCompilerMessages("Hungarian")},{#QuorvikMessages("Hungarian")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "hungarian,"
#endif
#if QuorvikCompilerMessages("Icelandic") != ""
Name: "icelandic"; MessagesFile: "{#QuorvikCompilerMessages("Icelandic")},{#QuorvikMessages("Icelandic")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "icelandic,"
#endif
#if QuorvikCompilerMessages("Italian") != ""
Name: "italian"; MessagesFile: "{#QuorvikCompilerMessages("Italian")},{#QuorvikMessages("Italian")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "italian,"
#endif
#if QuorvikCompilerMessages("Japanese") != ""
Name: "japanese"; MessagesFile: "{#QuorvikCompilerMessages("Japanese")},{#QuorvikMessages("Japanese")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "japanese,"
#endif
#if QuorvikCompilerMessages("Korean") != ""
Name: "korean"; MessagesFile: "{#QuorvikCompilerMessages("Korean")},{#QuorvikMessages("Korean")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "korean,"
#endif
#if QuorvikCompilerMessages("Nepali") != ""
Name: "nepali"; MessagesFile: "{#QuorvikCompilerMessages("Nepali")},{#QuorvikMessages("Nepali")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "nepali,"
#endif
#if QuorvikCompilerMessages("Norwegian") != ""
Name: "norwegian"; MessagesFile: "{#QuorvikCompilerMessages("Norwegian")},{#QuorvikMessages("Norwegian")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "norwegian,"
#endif
#if QuorvikCompilerMessages("Polish") != ""
Name: "polish"; MessagesFile: "{#QuorvikCompilerMessages("Polish")},{#QuorvikMessages("Polish")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "polish,"
#endif
#if QuorvikCompilerMessages("Portuguese") != ""
Name: "portuguese"; MessagesFile: "{#QuorvikCompilerMessages("Portuguese")},{#QuorvikMessages("Portuguese")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "portuguese,"
#endif
#if QuorvikCompilerMessages("Russian") != ""
Name: "russian"; MessagesFile: "{#QuorvikCompilerMessages("Russian")},{#QuorvikMessages("Russian")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "russian,"
#endif
#if QuorvikCompilerMessages("ScottishGaelic") != ""
Name: "scottishgaelic"; MessagesFile: "{#QuorvikCompilerMessages("ScottishGaelic")},{#QuorvikMessages("ScottishGaelic")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "scottishgaelic,"
#endif
#if QuorvikCompilerMessages("SerbianCyrillic") != ""
Name: "serbiancyrillic"; MessagesFile: "{#QuorvikCompilerMessages("SerbianCyrillic")},{#QuorvikMessages("SerbianCyrillic")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "serbiancyrillic,"
#endif
#if QuorvikCompilerMessages("SerbianLatin") != ""
Name: "serbianlatin"; MessagesFile: "{#QuorvikCompilerMessages("SerbianLatin")},{#QuorvikMessages("SerbianLatin")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "serbianlatin,"
#endif
#if QuorvikCompilerMessages("Slovak") != ""
Name: "slovak"; MessagesFile: "{#QuorvikCompilerMessages("Slovak")},{#QuorvikMessages("Slovak")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "slovak,"
#endif
#if QuorvikCompilerMessages("Slovenian") != ""
Name: "slovenian"; MessagesFile: "{#QuorvikCompilerMessages("Slovenian")},{#QuorvikMessages("Slovenian")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "slovenian,"
#endif
#if QuorvikCompilerMessages("Spanish") != ""
Name: "spanish"; MessagesFile: "{#QuorvikCompilerMessages("Spanish")},{#QuorvikMessages("Spanish")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "spanish,"
#endif
#if QuorvikCompilerMessages("Swedish") != ""
Name: "swedish"; MessagesFile: "{#QuorvikCompilerMessages("Swedish")},{#QuorvikMessages("Swedish")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "swedish,"
#endif
#if QuorvikCompilerMessages("Tamil") != ""
Name: "tamil"; MessagesFile: "{#QuorvikCompilerMessages("Tamil")},{#QuorvikMessages("Tamil")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "tamil,"
#endif
#if QuorvikCompilerMessages("Turkish") != ""
Name: "turkish"; MessagesFile: "{#QuorvikCompilerMessages("Turkish")},{#QuorvikMessages("Turkish")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "turkish,"
#endif
#if QuorvikCompilerMessages("Ukrainian") != ""
Name: "ukrainian"; MessagesFile: "{#QuorvikCompilerMessages("Ukrainian")},{#QuorvikMessages("Ukrainian")}"
  #define QuorvikLanguageNames QuorvikLanguageNames + "ukrainian,"
#endif
