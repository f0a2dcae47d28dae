// quorvik-list: makes a checksum list of a folder, for Quorvik.dll to verify
// on the machine where the setup runs.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "DigestText.h"
#include "HashTypes.h"
#include "ListMaker.h"
#include "ReadSize.h"
#include "Utf8.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* Usage =
    "Usage: quorvik-list [options] FOLDER\n"
    "\n"
    "Makes a checksum list of every file below FOLDER, in the form Quorvik.dll\n"
    "reads: one line \"HEX *relative\\path\" per file, CR LF line ends, files in a\n"
    "fixed sorted order. Give the list to CheckHashesFromFile with FOLDER's\n"
    "installed place as the base folder.\n"
    "\n"
    "Options:\n"
    "  -o, --output LIST      write the list to LIST (default: standard output);\n"
    "                         its extension .md5, .sha1, .sha256 or .sha512\n"
    "                         chooses the algorithm, as it does for the library;\n"
    "                         a LIST inside FOLDER is left out of the list\n"
    "  -a, --algorithm NAME   md5, sha1, sha256 or sha512 (needed when writing\n"
    "                         to standard output; must agree with LIST's\n"
    "                         extension)\n"
    "  -c, --comment TEXT     start the list with the comment line \"; TEXT\"\n"
    "                         (may be given more than once)\n"
    "      --progress         show the progress bar on standard error even when\n"
    "                         it is not a terminal\n"
    "      --no-progress      never show it (default: only on a terminal)\n"
    "  -q, --quiet            no summary on standard error\n"
    "  -h, --help             show this text\n"
    "      --version          show the version\n"
    "\n"
    "Names are written with backslashes between folders. A list whose names are\n"
    "all ASCII is plain ASCII text; otherwise it is UTF-8 with a byte-order mark.\n"
    "A name that Windows could not hold, or two names that differ only in\n"
    "letter case, stop the run with an error.\n"
    "\n"
    "Exit status: 0 the list was written, 1 a file could not be listed or read,\n"
    "2 wrong usage.\n";

struct TOptions {
  std::string Folder;
  std::string Output;
  const THashTypeRow* Algorithm = nullptr;
  std::vector<std::string> Comments;
  int Progress = -1;  // -1: when standard error is a terminal
  bool Quiet = false;
};

struct TEntry {
  std::string Name;  // as the list carries it
  fs::path Path;
  uint64_t Size;
};

[[noreturn]] void Fail(int Status, const std::string& Message) {
  std::cerr << "quorvik-list: " << Message << "\n";
  std::exit(Status);
}

TOptions ParseArguments(int argc, char** argv) {
  TOptions Options;
  std::string AlgorithmName;
  for (int I = 1; I < argc; ++I) {
    const std::string Argument = argv[I];
    const auto Value = [&]() -> std::string {
      if (I + 1 >= argc) Fail(2, "option " + Argument + " needs a value (see --help)");
      return argv[++I];
    };
    if (Argument == "-h" || Argument == "--help") {
      std::cout << Usage;
      std::exit(0);
    } else if (Argument == "--version") {
      std::cout << "quorvik-list " QUORVIK_VERSION "\n";
      std::exit(0);
    } else if (Argument == "-o" || Argument == "--output") {
      Options.Output = Value();
    } else if (Argument == "-a" || Argument == "--algorithm") {
      AlgorithmName = Value();
      Options.Algorithm = AlgorithmByName(AlgorithmName);
      if (!Options.Algorithm) {
        Fail(2, "unknown algorithm \"" + AlgorithmName + "\" (md5, sha1, sha256, sha512)");
      }
    } else if (Argument == "-c" || Argument == "--comment") {
      Options.Comments.push_back(Value());
    } else if (Argument == "--progress") {
      Options.Progress = 1;
    } else if (Argument == "--no-progress") {
      Options.Progress = 0;
    } else if (Argument == "-q" || Argument == "--quiet") {
      Options.Quiet = true;
    } else if (Argument.size() > 1 && Argument[0] == '-') {
      Fail(2, "unknown option " + Argument + " (see --help)");
    } else if (Options.Folder.empty()) {
      Options.Folder = Argument;
    } else {
      Fail(2, "one folder only (see --help)");
    }
  }
  if (Options.Folder.empty()) Fail(2, "no folder given (see --help)");

  for (const std::string& Comment : Options.Comments) {
    if (Comment.find_first_of("\r\n") != std::string::npos) {
      Fail(2, "a comment must be one line");
    }
  }
  if (Options.Output.empty()) {
    if (!Options.Algorithm) Fail(2, "writing to standard output needs --algorithm");
    return Options;
  }
  const THashTypeRow* ByName = AlgorithmByListName(Options.Output);
  if (!Options.Algorithm) {
    if (!ByName) {
      Fail(2, "cannot tell the algorithm from \"" + Options.Output +
                  "\": name the list .md5, .sha1, .sha256 or .sha512, or give --algorithm");
    }
    Options.Algorithm = ByName;
  } else if (ByName && ByName != Options.Algorithm) {
    // The library goes by the extension: such a list would never verify.
    Fail(2, std::string("the list's extension asks for ") + std::string(ByName->Title) +
                ", --algorithm for " + std::string(Options.Algorithm->Title));
  } else if (!ByName) {
    std::cerr << "quorvik-list: warning: the library reads a list by its extension; rename \""
              << Options.Output << "\" to end in " << EncodeUtf8(Options.Algorithm->ListExtension)
              << " before giving it to the library\n";
  }
  return Options;
}

// Every file below Folder, in list order, the list file itself left out.
std::vector<TEntry> CollectFiles(const fs::path& Folder, const std::string& Output) {
  std::error_code Error;
  if (!fs::is_directory(Folder, Error)) Fail(1, "\"" + Folder.string() + "\" is not a folder");

  // The list may already exist from an earlier run; it is compared by
  // identity, so any spelling of its path is recognised.
  const bool OutputExists = !Output.empty() && fs::exists(Output, Error);

  std::vector<TEntry> Entries;
  fs::recursive_directory_iterator It(Folder, fs::directory_options::none, Error);
  if (Error) Fail(1, "cannot read \"" + Folder.string() + "\": " + Error.message());
  for (; It != fs::recursive_directory_iterator(); It.increment(Error)) {
    if (Error) break;
    const fs::directory_entry& Entry = *It;
    const fs::path Relative = Entry.path().lexically_relative(Folder);
    const fs::file_status Link = Entry.symlink_status(Error);
    if (fs::is_directory(Link)) continue;
    const fs::file_status Target = Entry.status(Error);
    if (fs::is_directory(Target)) {
      std::cerr << "quorvik-list: warning: \"" << Relative.generic_string()
                << "\" links to a folder, which is not followed\n";
      continue;
    }
    if (!fs::is_regular_file(Target)) {
      Fail(1, "\"" + Relative.generic_string() + "\" is neither a file nor a folder" +
                  (fs::is_symlink(Link) ? " (a link whose target is missing?)" : ""));
    }
    if (OutputExists && fs::equivalent(Entry.path(), Output, Error)) continue;

    TListName Name = ListNameOf(Relative.generic_string());
    if (!Name.Problem.empty()) {
      Fail(1, "the name \"" + Relative.generic_string() + "\" " + Name.Problem);
    }
    const uint64_t Size = Entry.file_size(Error);
    if (Error) Fail(1, "cannot read \"" + Relative.generic_string() + "\": " + Error.message());
    Entries.push_back({std::move(Name.Text), Entry.path(), Size});
  }
  if (Error) Fail(1, "cannot read below \"" + Folder.string() + "\": " + Error.message());

  std::sort(Entries.begin(), Entries.end(),
            [](const TEntry& A, const TEntry& B) { return ListOrderLess(A.Name, B.Name); });
  std::vector<std::string> Names;
  Names.reserve(Entries.size());
  for (const TEntry& E : Entries) Names.push_back(E.Name);
  if (const auto Clash = FindCaseClash(Names)) {
    Fail(1, "\"" + Clash->first + "\" and \"" + Clash->second +
                "\" differ only in letter case: they are one file on Windows");
  }
  return Entries;
}

class TProgressBar {
 public:
  TProgressBar(bool Shown, uint64_t TotalBytes, std::size_t TotalFiles)
      : fShown(Shown), fTotalBytes(TotalBytes), fTotalFiles(TotalFiles) {}

  void Show(uint64_t BytesDone, std::size_t FilesDone, const std::string& Name, bool Force) {
    if (!fShown) return;
    const auto Now = std::chrono::steady_clock::now();
    if (!Force && Now - fLast < std::chrono::milliseconds(100)) return;
    fLast = Now;
    const std::string Line =
        ProgressLine(BytesDone, fTotalBytes, FilesDone, fTotalFiles, Name, Width() - 1);
    std::fprintf(stderr, "\r%s\x1b[K", Line.c_str());
    std::fflush(stderr);
  }

  void Clear() {
    if (!fShown) return;
    std::fprintf(stderr, "\r\x1b[K");
    std::fflush(stderr);
  }

 private:
  static std::size_t Width() {
    winsize Size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &Size) == 0 && Size.ws_col >= 20) return Size.ws_col;
    return 80;
  }

  bool fShown;
  uint64_t fTotalBytes;
  std::size_t fTotalFiles;
  std::chrono::steady_clock::time_point fLast{};
};

// The digest text of one file, read in the library's chunks.
std::string DigestOf(const TEntry& Entry, const THashType& Type, std::vector<uint8_t>& Buffer,
                     TProgressBar& Bar, uint64_t& BytesDone, std::size_t FilesDone) {
  const int File = open(Entry.Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (File < 0) Fail(1, "cannot open \"" + Entry.Path.string() + "\": " + std::strerror(errno));
  std::unique_ptr<THashComponent> Hash = Type.Class->Create();
  Hash->Init();
  while (true) {
    const ssize_t Count = read(File, Buffer.data(), Buffer.size());
    if (Count < 0) {
      if (errno == EINTR) continue;
      const int Code = errno;
      close(File);
      Fail(1, "cannot read \"" + Entry.Path.string() + "\": " + std::strerror(Code));
    }
    if (Count == 0) break;
    Hash->Update(Buffer.data(), static_cast<uint32_t>(Count));
    BytesDone += static_cast<uint64_t>(Count);
    Bar.Show(BytesDone, FilesDone, Entry.Name, false);
  }
  close(File);
  std::vector<uint8_t> Digest(static_cast<std::size_t>(Type.DigestBytes));
  Hash->Final(Digest.data());
  const std::u16string Text = RenderDigestText(Digest.data(), Digest.size());
  return std::string(Text.begin(), Text.end());  // hexadecimal digits only
}

void WriteList(const std::string& Output, const std::string& Bytes) {
  if (Output.empty()) {
    std::cout.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    std::cout.flush();
    if (!std::cout) Fail(1, "cannot write to standard output");
    return;
  }
  // Written beside its place and renamed, so a failed run leaves no half
  // list behind and an earlier list stays whole until the new one is ready.
  const std::string Temporary = Output + ".part";
  {
    std::ofstream File(Temporary, std::ios::binary | std::ios::trunc);
    File.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    File.close();
    if (!File) {
      std::remove(Temporary.c_str());
      Fail(1, "cannot write \"" + Output + "\"");
    }
  }
  if (std::rename(Temporary.c_str(), Output.c_str()) != 0) {
    const int Code = errno;
    std::remove(Temporary.c_str());
    Fail(1, "cannot write \"" + Output + "\": " + std::strerror(Code));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const TOptions Options = ParseArguments(argc, argv);
  const THashType* Type = FindHashType(Options.Algorithm->Code);
  if (!Type) Fail(1, "internal: no component for the algorithm");

  const std::vector<TEntry> Entries = CollectFiles(Options.Folder, Options.Output);
  uint64_t TotalBytes = 0;
  for (const TEntry& E : Entries) TotalBytes += E.Size;

  const bool Shown = Options.Progress == 1 || (Options.Progress == -1 && isatty(STDERR_FILENO));
  TProgressBar Bar(Shown, TotalBytes, Entries.size());

  std::string Lines;
  for (const std::string& Comment : Options.Comments) Lines += CommentLine(Comment);
  std::vector<uint8_t> Buffer(kReadSize);
  uint64_t BytesDone = 0;
  for (std::size_t I = 0; I < Entries.size(); ++I) {
    Bar.Show(BytesDone, I, Entries[I].Name, true);
    Lines += ListLine(DigestOf(Entries[I], *Type, Buffer, Bar, BytesDone, I), Entries[I].Name);
  }
  Bar.Show(BytesDone, Entries.size(), "", true);
  Bar.Clear();

  WriteList(Options.Output, ListBytes(Lines));
  if (!Options.Quiet) {
    std::cerr << "quorvik-list: " << Entries.size()
              << (Entries.size() == 1 ? " file, " : " files, ") << BytesDone << " bytes, "
              << Options.Algorithm->Title;
    if (!Options.Output.empty()) std::cerr << " -> " << Options.Output;
    std::cerr << "\n";
  }
  return 0;
}
