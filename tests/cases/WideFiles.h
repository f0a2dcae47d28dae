#pragma once
// Files and folders by UTF-16 path, for the wide exports' tests of both
// builds, and the UTF-8 log that the wide batch writes.
#include <string>
#include <string_view>
#include <vector>

using TWideText = std::u16string;

// Text in the forms the tests need.
std::wstring AsWide(const TWideText& Text);
TWideText FromUtf8(std::string_view Utf8);
std::string ToUtf8(const TWideText& Text);

// Files and folders by UTF-16 path (any length: the extended form is used
// underneath). A fresh folder below the harness's scratch folder.
TWideText WideScratchFolder(const std::string& Name);
void MakeFolders(const TWideText& Path);
void PutFile(const TWideText& Path, std::string_view Bytes);
std::string GetFile(const TWideText& Path);
bool FileThere(const TWideText& Path);

// The lines of a UTF-8 log with its mark, without the time stamps (each
// line from its ":"); a mark missing or text after the last CR LF fails.
std::vector<std::string> WideLogLines(const TWideText& LogPath);
