; Shared by the host test scripts: a setup that never installs anything, and
; the helpers that write the result file the runner reads.
#include "Quorvik.iss"
; A comment right after the include (which ends in a section where it is one).

[Setup]
AppName=Quorvik host test
AppVersion=1
CreateAppDir=no
Uninstallable=no
PrivilegesRequired=lowest
OutputBaseFilename=setup

[Code]
{ Every line goes to the file at once, so that a setup that dies on the way
  still leaves what it had checked until then. }
procedure Emit(Line: String);
begin
  SaveStringToFile(ExpandConstant('{param:out}'), Line + #13#10, True);
end;

procedure Check(What, Expected, Got: String);
begin
  if Expected = Got then
    Emit('ok ' + What)
  else
    Emit('fail ' + What + ': expected ' + Expected + ' got ' + Got);
end;

procedure CheckInt(What: String; Expected, Got: Integer);
begin
  Check(What, IntToStr(Expected), IntToStr(Got));
end;

function YesNo(Value: Boolean): String;
begin
  if Value then
    Result := 'yes'
  else
    Result := 'no';
end;

{ The fields of a line that separates them by single blanks, in order, into
  Fields. Done here because TStringList has no Delimiter before engine 5.6. }
procedure SplitFields(Line: String; Fields: TStringList);
var
  P: Integer;
begin
  Fields.Clear;
  P := Pos(' ', Line);
  while P > 0 do begin
    Fields.Add(Copy(Line, 1, P - 1));
    Delete(Line, 1, P);
    P := Pos(' ', Line);
  end;
  Fields.Add(Line);
end;

{ The fixtures shared by all scripts (made by the runner). }
function DataPath(Name: String): String;
begin
  Result := ExpandConstant('{param:data}') + '\' + Name;
end;

{ This script's own folder, where its checker prepared its fixtures. }
function WorkPath(Name: String): String;
begin
  Result := ExpandConstant('{param:work}') + '\' + Name;
end;

{ File sizes reach the callbacks as Extended; written without decimals so
  that the record does not depend on the locale's decimal separator. }
function SizeText(Size: Extended): String;
begin
  Result := Format('%.0f', [Size]);
end;

{ The last line of every result: without it the runner knows that the setup
  died before its end. }
procedure Done;
begin
  Emit('done');
end;
