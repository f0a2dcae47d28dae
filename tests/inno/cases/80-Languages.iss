; Quorvik's texts in every language that QuorvikLanguages.iss declares: the
; setup names its languages, the checker starts it once more in each of them
; (/LANG= /child=1), and each such run records every custom message of
; English.islu and what the three text functions give, for the checker to
; compare with that language's messages file. A script's own
; [CustomMessages] entry replaces one text for one language. Compiled with
; /DQuorvikNoLanguages it declares none, and records the English that the
; functions fall back to.
#include "TestLib.iss"
#ifndef QuorvikNoLanguages
  #include "QuorvikLanguages.iss"

[CustomMessages]
french.QuorvikResultMismatch=empreinte differente (texte du script)
#else
  #define QuorvikLanguageNames ""
#endif

[Code]
procedure RecordTexts(Path: String);
var
  Keys, Lines: TStringList;
  Texts: TArrayOfString;
  I: Integer;
begin
  Keys := TStringList.Create;
  Lines := TStringList.Create;
  try
    Keys.LoadFromFile(ExpandConstant('{param:work}\keys.txt'));
    for I := 0 to Keys.Count - 1 do
      Lines.Add('message ' + Keys[I] + '|' + QuorvikText(Keys[I], '(none)'));
    for I := -6 to 1 do
      Lines.Add('result ' + IntToStr(I) + '|' + QuorvikResultText(I));
    Lines.Add('result 7|' + QuorvikResultText(7));
    for I := -8 to 1 do
      Lines.Add('batch ' + IntToStr(I) + '|' + QuorvikBatchResultText(I));
    Lines.Add('batch 3|' + QuorvikBatchResultText(3));
    for I := 1 to 7 do
      Lines.Add('failure E051000' + IntToStr(I) + '|' +
        QuorvikFailureText('External exception E051000' + IntToStr(I)));
    Lines.Add('failure plain|' + QuorvikFailureText('raised by a callback'));
    SetArrayLength(Texts, Lines.Count);
    for I := 0 to Lines.Count - 1 do
      Texts[I] := Lines[I];
    SaveStringsToUTF8File(Path, Texts, False);
  finally
    Keys.Free;
    Lines.Free;
  end;
end;

function InitializeSetup: Boolean;
var
  Names: String;
begin
  Result := False;
  if ExpandConstant('{param:child|}') <> '' then begin
    RecordTexts(ExpandConstant('{param:work}\texts-') + ActiveLanguage + '.txt');
    Exit;
  end;
  Names := '{#QuorvikLanguageNames}';
  if Names = '' then begin
    RecordTexts(ExpandConstant('{param:work}\texts-') + ActiveLanguage + '.txt');
    Emit('language ' + ActiveLanguage);
  end;
  while Pos(',', Names) > 0 do begin
    Emit('language ' + Copy(Names, 1, Pos(',', Names) - 1));
    Delete(Names, 1, Pos(',', Names));
  end;
  Emit('done');
end;
