// quorvik-list: makes a checksum list of a folder, for Quorvik.dll to verify
// on the machine where the setup runs, and checks the files that a list
// names. The same source builds for Linux and for Windows; Platform.h holds
// what differs.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "DigestText.h"
#include "HashTypes.h"
#include "ListMaker.h"
#include "ListRead.h"
#include "PathNames.h"
#include "Platform.h"
#include "Utf8.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* Usage =
    "Usage: quorvik-list [options] FOLDER\n"
    "       quorvik-list --check LIST [--base FOLDER] [options]\n"
    "\n"
    "Makes a checksum list of every file below FOLDER, in the form Quorvik.dll\n"
    "reads: one line \"HEX *relative\\path\" per file, CR LF line ends, files in a\n"
    "fixed sorted order. Give the list to CheckHashesFromFile with FOLDER's\n"
    "installed place as the base folder.\n"
    "\n"
    "With --check, reads LIST as Quorvik.dll's wide exports read it (its lines\n"
    "in this format, GNU's or BSD's; the algorithm from its name: .sha256,\n"
    ".sha256sum, SHA256SUMS, ...) and checks every file it names below the base\n"
    "folder (default: LIST's folder): one line per file,\n"
    "\"NAME: OK\", \"NAME: FAILED\" (the digest differs), \"NAME: MISSING\" or\n"
    "\"NAME: UNREADABLE\", then a summary on standard error.\n"
    "\n"
    "Options:\n"
    "  -o, --output LIST      write the list to LIST (default: standard output);\n"
    "                         its extension .md5, .sha1, .sha256, .sha384 or\n"
    "                         .sha512 chooses the algorithm, as it does for the\n"
    "                         library (.sha384: its wide exports only);\n"
    "                         a LIST inside FOLDER is left out of the list\n"
    "  -a, --algorithm NAME   md5, sha1, sha256, sha384 or sha512 (needed when\n"
    "                         writing to standard output; must agree with\n"
    "                         LIST's extension)\n"
    "  -c, --comment TEXT     start the list with the comment line \"; TEXT\"\n"
    "                         (\"# TEXT\" in the GNU format; may be given more\n"
    "                         than once)\n"
    "      --format FORMAT    quorvik (default): the library's format above;\n"
    "                         gnu: \"hex  name\" lines with '/' between folders\n"
    "                         and LF line ends, what sha256sum -c reads\n"
    "      --check LIST       check the files that LIST names\n"
    "      --base FOLDER      with --check: the folder the names start from\n"
    "  -j, --jobs N           read and hash N files at once (default: one per\n"
    "                         processor); the output is the same for any N\n"
    "      --progress         show the progress bar on standard error even when\n"
    "                         it is not a terminal\n"
    "      --no-progress      never show it (default: only on a terminal)\n"
    "  -q, --quiet            no summary on standard error\n"
    "  -h, --help             show this text\n"
    "      --version          show the version\n"
    "      --remove-when-parent-ends FILE\n"
    "                         wait until the program that started this one has\n"
    "                         ended, then remove FILE (QuorvikList.iss: its list,\n"
    "                         once the compiler has read it)\n"
    "\n"
    "Names are written with backslashes between folders. A list whose names are\n"
    "all ASCII is plain ASCII text; otherwise it is UTF-8 with a byte-order mark\n"
    "(the GNU format is UTF-8 without one). A name that Windows could not hold,\n"
    "or two names that differ only in letter case, stop the run with an error.\n"
    "\n"
    "Exit status: 0 the list was written, or every file it names is intact;\n"
    "1 a file could not be listed or read, or a check found a file that is not\n"
    "intact or a list that names no file; 2 wrong usage, or a list to check\n"
    "that cannot be read or is damaged (not UTF-8 or UTF-16 throughout).\n";

// How much of a file one read asks for. Not the DLL's 128 KiB: measured on
// a 400 MB file in the page cache, reads of 128 KiB and more, each followed
// by hashing, spent two to three times the system time of 64 KiB reads
// (0.25-0.33 s against 0.07-0.12 s), which made SHA-1 and SHA-256 about 1.5
// times slower; below 64 KiB the count of reads starts to tell. The list's
// bytes do not depend on it.
constexpr std::size_t kListMakerReadSize = 65536;

enum class TListFormat { Quorvik, Gnu };

// What ParseArguments hands on. Once it returns, Jobs is at least 1, and either CheckList is set
// or both Folder and Algorithm are, which lets MakeList use Algorithm without a test.
struct TOptions {
  std::string Folder;
  std::string Output;
  const THashTypeRow* Algorithm = nullptr;
  std::vector<std::string> Comments;
  TListFormat Format = TListFormat::Quorvik;
  std::string CheckList;  // empty: make a list
  std::string Base;
  unsigned Jobs = 0;  // 0: one per processor
  int Progress = -1;  // -1: when standard error is a terminal
  bool Quiet = false;
};

void Say(const std::string& Message) {
  WriteText(TStandardStream::Err, "quorvik-list: " + Message + "\n");
}

// std::exit does not unwind the stack, so destructors of local objects do not run. Callers
// therefore tidy up first, as WriteList does with its temporary file, and MakeList waits for
// HashAll to return before it calls this.
[[noreturn]] void Fail(int Status, const std::string& Message) {
  Say(Message);
  std::exit(Status);
}

// A name in a message, on the message's one line (PrintedName).
std::string Quoted(const std::string& Text) { return "\"" + PrintedName(Text) + "\""; }
std::string Quoted(const fs::path& Path) { return Quoted(Utf8FromPath(Path)); }

unsigned JobsFrom(const std::string& Text) {
  char* End = nullptr;
  const unsigned long Value = std::strtoul(Text.c_str(), &End, 10);
  // *End catches text after the number, as in "8x". strtoul takes a minus sign and wraps the
  // value, so "-18446744073709551615" would read as 1 with a 64-bit unsigned long; hence the test
  // for '-'. A number too large comes back as the type's maximum and fails the upper limit.
  if (Text.empty() || *End != '\0' || Text[0] == '-' || Value < 1 || Value > 1024) {
    Fail(2, "-j needs a number of files from 1 to 1024, not " + Quoted(Text));
  }
  return static_cast<unsigned>(Value);
}

// The 8-bit batch reads the four algorithms it always has; a list of any
// other is for the wide one.
void NoteWideOnly(const TOptions& Options) {
  if (Options.Format != TListFormat::Quorvik || Options.Algorithm->AnsiExports) return;
  Say("note: CheckHashesFromFile reads no " + std::string(Options.Algorithm->Title) +
      " list; give this one to CheckHashesFromFileW");
}

TOptions ParseArguments(const TArguments& Arguments) {
  TOptions Options;
  bool MakingOnly = false;  // an option that only making a list takes
  bool BaseGiven = false;
  const std::size_t Count = Arguments.size();
  for (std::size_t I = 0; I < Count; ++I) {
    const std::string& Argument = Arguments[I];
    const auto Value = [&]() -> std::string {
      if (I + 1 >= Count) Fail(2, "option " + Argument + " needs a value (see --help)");
      return Arguments[++I];
    };
    if (Argument == "-h" || Argument == "--help") {
      WriteText(TStandardStream::Out, Usage);
      std::exit(0);
    } else if (Argument == "--version") {
      WriteText(TStandardStream::Out, "quorvik-list " QUORVIK_VERSION "\n");
      std::exit(0);
    } else if (Argument == "-o" || Argument == "--output") {
      Options.Output = Value();
      MakingOnly = true;
    } else if (Argument == "-a" || Argument == "--algorithm") {
      const std::string Name = Value();
      Options.Algorithm = AlgorithmByName(Name);
      if (!Options.Algorithm) {
        Fail(2, "unknown algorithm " + Quoted(Name) + " (md5, sha1, sha256, sha384, sha512)");
      }
      MakingOnly = true;
    } else if (Argument == "-c" || Argument == "--comment") {
      Options.Comments.push_back(Value());
      MakingOnly = true;
    } else if (Argument == "--format") {
      const std::string Name = Value();
      if (Name == "gnu") {
        Options.Format = TListFormat::Gnu;
      } else if (Name != "quorvik") {
        Fail(2, "unknown format " + Quoted(Name) + " (quorvik, gnu)");
      }
      MakingOnly = true;
    } else if (Argument == "--check") {
      Options.CheckList = Value();
      if (Options.CheckList.empty()) Fail(2, "--check needs the name of a list");
    } else if (Argument == "--base") {
      Options.Base = Value();
      BaseGiven = true;
    } else if (Argument == "-j" || Argument == "--jobs") {
      Options.Jobs = JobsFrom(Value());
    } else if (Argument.size() > 2 && Argument.compare(0, 2, "-j") == 0) {
      Options.Jobs = JobsFrom(Argument.substr(2));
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
  if (Options.Jobs == 0) Options.Jobs = CoreCount();

  if (!Options.CheckList.empty()) {
    if (!Options.Folder.empty()) Fail(2, "--check takes no FOLDER; give it as --base FOLDER");
    if (MakingOnly) Fail(2, "-o, -a, -c and --format make a list; they do not go with --check");
    if (BaseGiven && Options.Base.empty()) Fail(2, "--base needs a folder");
    return Options;
  }
  if (BaseGiven) Fail(2, "--base goes with --check only");
  if (Options.Folder.empty()) Fail(2, "no folder given (see --help)");

  for (const std::string& Comment : Options.Comments) {
    if (Comment.find_first_of("\r\n") != std::string::npos) {
      Fail(2, "a comment must be one line");
    }
  }
  if (Options.Output.empty()) {
    if (!Options.Algorithm) Fail(2, "writing to standard output needs --algorithm");
    NoteWideOnly(Options);
    return Options;
  }
  const THashTypeRow* ByName = AlgorithmByListName(Options.Output);
  if (!Options.Algorithm) {
    if (!ByName) {
      Fail(2, "cannot tell the algorithm from " + Quoted(Options.Output) +
                  ": name the list .md5, .sha1, .sha256, .sha384 or .sha512, or give "
                  "--algorithm");
    }
    Options.Algorithm = ByName;
  } else if (ByName && ByName != Options.Algorithm) {
    // The library goes by the extension: such a list would never verify.
    Fail(2, "the list's extension asks for " + std::string(ByName->Title) + ", --algorithm for " +
                std::string(Options.Algorithm->Title));
  } else if (!ByName && Options.Format == TListFormat::Quorvik) {
    Say("warning: the library reads a list by its extension; rename " + Quoted(Options.Output) +
        " to end in " + EncodeUtf8(Options.Algorithm->ListExtension) +
        " before giving it to the library");
  }
  NoteWideOnly(Options);
  return Options;
}

// Draws the progress on standard error at a bounded rate. It holds no lock, so it belongs to one
// thread: HashAll uses it from the calling thread alone, through Drain or between reads. Code that
// prints to the same terminal meanwhile calls Clear first, as CheckList does, or its text would
// run into the bar.
class TProgressBar {
 public:
  TProgressBar(bool Shown, uint64_t TotalBytes, std::size_t TotalFiles)
      : fShown(Shown), fTotalBytes(TotalBytes), fTotalFiles(TotalFiles) {}

  void Show(uint64_t BytesDone, std::size_t FilesDone, const std::string& Name, bool Force) {
    if (!fShown) return;
    const auto Now = std::chrono::steady_clock::now();
    // At most one unforced drawing in 100 ms, since a run on a single thread asks after each read
    // of up to 64 KiB. After Clear, fDrawn is false and the next call draws at once.
    if (!Force && fDrawn && Now - fLast < std::chrono::milliseconds(100)) return;
    fLast = Now;
    fDrawn = true;
    const std::size_t Columns = TerminalColumns(TStandardStream::Err);
    // The last column stays free, because writing into it can move the cursor on to the next line.
    // The minimum of 20 leaves some room at odd sizes and keeps the subtraction from wrapping at
    // 0.
    const std::size_t Width = std::max<std::size_t>(Columns, 20) - 1;
    WriteText(TStandardStream::Err,
              RedrawnLine(ProgressLine(BytesDone, fTotalBytes, FilesDone, fTotalFiles, Name, Width),
                          Columns));
  }

  // Takes the bar off the screen; the next Show draws it again.
  void Clear() {
    if (!fShown || !fDrawn) return;
    WriteText(TStandardStream::Err, ClearedLine(TerminalColumns(TStandardStream::Err)));
    fDrawn = false;
  }

 private:
  bool fShown;
  uint64_t fTotalBytes;
  std::size_t fTotalFiles;
  bool fDrawn = false;
  std::chrono::steady_clock::time_point fLast{};
};

bool BarShown(const TOptions& Options) {
  return Options.Progress == 1 || (Options.Progress == -1 && IsTerminal(TStandardStream::Err));
}

// What became of one file read through a hash component.
struct TFileResult {
  // Three cases: Open other than Opened, with Digest empty; Opened with ReadFailed, likewise;
  // Opened without it, where Digest is filled. Test Open and ReadFailed before using Digest.
  TInputFile::TOpen Open = TInputFile::TOpen::Missing;
  bool ReadFailed = false;
  std::string Error;   // why it could not be opened or read
  std::string Digest;  // the digest text, when it was read to its end
};

// A file to read, and whether a link in its path's last place is followed.
struct TFileToRead {
  fs::path Path;
  bool FollowLastLink = true;
};

// Reads File in chunks of kListMakerReadSize through a component of Type, adding
// each read's bytes to BytesDone; OnRead, when given, runs after each read.
TFileResult HashFile(const TFileToRead& ToRead, const THashType& Type, uint8_t* Buffer,
                     std::atomic<uint64_t>& BytesDone, const std::function<void()>* OnRead) {
  TFileResult Result;
  TInputFile File;
  Result.Open = File.Open(ToRead.Path, ToRead.FollowLastLink);
  if (Result.Open != TInputFile::TOpen::Opened) {
    Result.Error = File.Error();
    return Result;
  }
  std::unique_ptr<THashComponent> Hash = Type.Class->Create();
  Hash->Init();
  for (;;) {
    const long long Count = File.Read(Buffer, kListMakerReadSize);
    if (Count < 0) {
      Result.ReadFailed = true;
      Result.Error = File.Error();
      return Result;
    }
    if (Count == 0) break;
    Hash->Update(Buffer, static_cast<uint32_t>(Count));
    BytesDone.fetch_add(static_cast<uint64_t>(Count), std::memory_order_relaxed);
    if (OnRead) (*OnRead)();
  }
  uint8_t Digest[kLargestDigestBytes];
  Hash->Final(Digest);
  const std::u16string Text = RenderDigestText(Digest, static_cast<std::size_t>(Type.DigestBytes));
  Result.Digest.assign(Text.begin(), Text.end());  // hexadecimal digits only
  return Result;
}

// Hashes every path on Jobs threads. InOrder hears of each result on the
// calling thread in the paths' order, however the threads finish; when it
// answers false, no further file is started and it hears of none. The bar
// is drawn from the calling thread only, Names giving its current name.
void HashAll(const std::vector<TFileToRead>& Paths, const std::vector<std::string>& Names,
             const THashType& Type, unsigned Jobs, TProgressBar& Bar,
             const std::function<bool(std::size_t, const TFileResult&)>& InOrder) {
  const std::size_t Count = Paths.size();
  std::vector<TFileResult> Results(Count);
  const std::unique_ptr<std::atomic<bool>[]> Done(new std::atomic<bool>[Count]);
  for (std::size_t I = 0; I < Count; ++I) Done[I].store(false, std::memory_order_relaxed);
  std::atomic<std::size_t> Next{0};
  std::atomic<bool> Stop{false};
  std::atomic<uint64_t> BytesDone{0};
  std::size_t Reported = 0;
  bool Stopped = false;

  const auto ShowBar = [&](bool Force) {
    Bar.Show(BytesDone.load(std::memory_order_relaxed), Reported,
             Reported < Count ? Names[Reported] : std::string(), Force);
  };
  const std::function<void()> Drain = [&] {
    while (Reported < Count && Done[Reported].load(std::memory_order_acquire)) {
      if (!Stopped && !InOrder(Reported, Results[Reported])) {
        Stopped = true;
        Stop.store(true);
      }
      ++Reported;
      ShowBar(true);
    }
    ShowBar(false);
  };
  const auto Work = [&](const std::function<void()>* OnRead) {
    std::vector<uint8_t> Buffer(kListMakerReadSize);
    while (!Stop.load()) {
      const std::size_t I = Next.fetch_add(1);
      if (I >= Count) return;
      Results[I] = HashFile(Paths[I], Type, Buffer.data(), BytesDone, OnRead);
      Done[I].store(true, std::memory_order_release);
      if (OnRead) Drain();
    }
  };

  ShowBar(true);
  const unsigned Threads = static_cast<unsigned>(std::min<std::size_t>(Jobs, Count));
  if (Threads <= 1) {
    const std::function<void()> OnRead = [&] { ShowBar(false); };
    Work(&OnRead);
  } else {
    RunOnThreads(
        Threads, [&] { Work(nullptr); }, Drain);
  }
  Drain();
  Bar.Show(BytesDone.load(), Reported, "", true);
  Bar.Clear();
}

struct TEntry {
  std::string Name;  // as the list carries it
  fs::path Path;
  uint64_t Size;
  bool Link;  // the walk found a link to a file there
};

// Every file below Folder, in list order, the list file itself left out.
std::vector<TEntry> CollectFiles(const fs::path& Folder, const std::string& Output) {
  std::error_code Error;
  if (!fs::is_directory(Folder, Error)) Fail(1, Quoted(Folder) + " is not a folder");

  // The list may already exist from an earlier run; it is compared by
  // identity, so any spelling of its path is recognised.
  const fs::path OutputPath = PathFromUtf8(Output);
  const bool OutputExists = !Output.empty() && fs::exists(OutputPath, Error);

  std::vector<TEntry> Entries;
  fs::recursive_directory_iterator It(Folder, fs::directory_options::none, Error);
  if (Error) Fail(1, "cannot read " + Quoted(Folder) + ": " + Error.message());
  for (; It != fs::recursive_directory_iterator(); It.increment(Error)) {
    if (Error) break;
    const fs::directory_entry& Entry = *It;
    const std::string Relative = Utf8FromPath(Entry.path().lexically_relative(Folder));
#ifdef _WIN32
    std::string Generic = Relative;
    std::replace(Generic.begin(), Generic.end(), '\\', '/');
#else
    const std::string& Generic = Relative;
#endif
    const fs::file_status Link = Entry.symlink_status(Error);
    if (fs::is_directory(Link)) continue;
    // The name first: Windows takes some names for devices, which are then
    // neither files nor folders.
    TListName Name = ListNameOf(Generic);
    if (!Name.Problem.empty()) Fail(1, "the name " + Quoted(Generic) + " " + Name.Problem);
    const fs::file_status Target = Entry.status(Error);
    if (fs::is_directory(Target)) {
      Say("warning: " + Quoted(Generic) + " links to a folder, which is not followed");
      continue;
    }
    if (!fs::is_regular_file(Target)) {
      Fail(1, Quoted(Generic) + " is neither a file nor a folder" +
                  (fs::is_symlink(Link) ? " (a link whose target is missing?)" : ""));
    }
    if (OutputExists && fs::equivalent(Entry.path(), OutputPath, Error)) continue;
    const uint64_t Size = Entry.file_size(Error);
    if (Error) Fail(1, "cannot read " + Quoted(Generic) + ": " + Error.message());
    Entries.push_back({std::move(Name.Text), Entry.path(), Size, fs::is_symlink(Link)});
  }
  if (Error) Fail(1, "cannot read below " + Quoted(Folder) + ": " + Error.message());

  std::sort(Entries.begin(), Entries.end(),
            [](const TEntry& A, const TEntry& B) { return ListOrderLess(A.Name, B.Name); });
  std::vector<std::string> Names;
  Names.reserve(Entries.size());
  for (const TEntry& E : Entries) Names.push_back(E.Name);
  if (const auto Clash = FindCaseClash(Names)) {
    Fail(1, Quoted(Clash->first) + " and " + Quoted(Clash->second) +
                " differ only in letter case: they are one file on Windows");
  }
  return Entries;
}

// The list to standard output, or into Output's temporary file, which then
// replaces Output: a failed run leaves no half list behind, and an earlier
// list stays whole until the new one is ready.
void WriteList(const std::string& Output, TOutputFile& File, const std::string& Bytes) {
  if (Output.empty()) {
    if (!WriteText(TStandardStream::Out, Bytes)) Fail(1, "cannot write to standard output");
    return;
  }
  if (!File.Write(Bytes) || !File.Commit()) {
    Fail(1, "cannot write " + Quoted(Output) + ": " + File.Error());
  }
}

int MakeList(const TOptions& Options) {
  const THashType* Type = FindHashType(Options.Algorithm->Code);
  const std::vector<TEntry> Entries = CollectFiles(PathFromUtf8(Options.Folder), Options.Output);
  // Made before the files are read: an output folder that cannot be written
  // fails the run before the work, and an interruption while they are read
  // removes it.
  TOutputFile File;
  if (!Options.Output.empty() && !File.Create(PathFromUtf8(Options.Output))) {
    Fail(1, "cannot write " + Quoted(Options.Output) + ": " + File.Error());
  }
  uint64_t TotalBytes = 0;
  std::vector<TFileToRead> Paths;
  std::vector<std::string> Names;
  for (const TEntry& E : Entries) {
    TotalBytes += E.Size;
    // Where the walk found a file, a link put there since is not followed.
    Paths.push_back({E.Path, E.Link});
    Names.push_back(E.Name);
  }
  const bool Gnu = Options.Format == TListFormat::Gnu;
  std::string Lines;
  for (const std::string& Comment : Options.Comments) {
    Lines += Gnu ? GnuCommentLine(Comment) : CommentLine(Comment);
  }

  TProgressBar Bar(BarShown(Options), TotalBytes, Entries.size());
  std::string Failure;
  HashAll(Paths, Names, *Type, Options.Jobs, Bar, [&](std::size_t I, const TFileResult& Result) {
    if (Result.Open != TInputFile::TOpen::Opened || Result.ReadFailed) {
      Failure = std::string(Result.ReadFailed ? "cannot read " : "cannot open ") +
                Quoted(Entries[I].Path) + ": " + Result.Error;
      return false;
    }
    Lines += Gnu ? GnuListLine(Result.Digest, Entries[I].Name)
                 : ListLine(Result.Digest, Entries[I].Name);
    return true;
  });
  if (!Failure.empty()) Fail(1, Failure);

  WriteList(Options.Output, File, Gnu ? Lines : ListBytes(Lines));
  if (!Options.Quiet) {
    std::string Summary =
        std::to_string(Entries.size()) + (Entries.size() == 1 ? " file, " : " files, ") +
        std::to_string(TotalBytes) + " bytes, " + std::string(Options.Algorithm->Title);
    if (!Options.Output.empty()) Summary += " -> " + Options.Output;
    Say(Summary);
  }
  return 0;
}

// An entry's name as --check prints it: with the separator of the system's
// own paths between folders ('/' on Linux, as the list's GNU lines have it);
// a line in none of the formats as it stands.
std::string ShownName(const TFileRec& Entry) {
  std::u16string Name(Entry.FilePath);
  if (Entry.Recognised && fs::path::preferred_separator == '/') {
    for (char16_t& C : Name) {
      if (C == u'\\') C = u'/';
    }
  }
  return EncodeUtf8(Name);
}

int CheckList(const TOptions& Options) {
  const fs::path ListPath = PathFromUtf8(Options.CheckList);
  // Opened as the files it names are: what is no file on a disk (a FIFO
  // without a writer, a device) is refused at once, not waited for.
  std::string Bytes;
  bool Read = false;
  {
    TInputFile File;
    Read = File.Open(ListPath) == TInputFile::TOpen::Opened;
    std::vector<uint8_t> Buffer(kListMakerReadSize);
    for (long long Count = 0; Read; Bytes.append(Buffer.begin(), Buffer.begin() + Count)) {
      Count = File.Read(Buffer.data(), Buffer.size());
      if (Count <= 0) {
        Read = Count == 0;
        break;
      }
    }
  }
  if (!Read) Fail(2, "cannot read the list " + Quoted(Options.CheckList));
  std::error_code Error;

  // Read as the wide batch reads it: the list's name chooses the algorithm
  // (.sha256, .sha256sum, SHA256SUMS, ...), and the library's own lines, the
  // GNU and the BSD lines are all entries.
  const std::u16string ListName = DecodeUtf8Leniently(Options.CheckList);
  const TListRead List = ReadListBytes(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size(),
                                       ListName, TListDialect::Wide);
  if (List.Outcome == TListOutcome::Damaged) {
    Fail(2, "the list " + Quoted(Options.CheckList) +
                " is damaged (not UTF-8 or UTF-16 throughout, or a NUL inside it)");
  }
  const THashTypeRow* Row = FindHashTypeRow(List.HashType);
  if (!Row) {
    Say("warning: " + Quoted(Options.CheckList) +
        " names no algorithm: name it .md5, .sha1, .sha256, .sha384 or .sha512 (or "
        ".sha256sum, "
        "SHA256SUMS, ...)");
  }
  const std::vector<TFileRec>& Entries = List.Entries;

  fs::path Base = Options.Base.empty() ? ListPath.parent_path() : PathFromUtf8(Options.Base);
  if (Base.empty()) Base = ".";
  std::vector<TFileToRead> Paths;
  std::vector<std::string> Names;
  uint64_t TotalBytes = 0;
  for (const TFileRec& Entry : Entries) {
    // A device's name stands for a file that is not there, and so does a
    // line in none of the formats: the path names nothing, so it is never
    // opened.
    const bool Nothing = !Entry.Recognised || NamesADevice(Entry.FilePath);
    Paths.push_back({Nothing ? fs::path() : EntryPath(Base, Entry.FilePath)});
    Names.push_back(ShownName(Entry));
    const uint64_t Size = fs::file_size(Paths.back().Path, Error);
    if (!Error) TotalBytes += Size;
  }

  TCheckCounts Counts;
  TProgressBar Bar(BarShown(Options), TotalBytes, Entries.size());
  bool Written = true;
  if (Row) {
    HashAll(Paths, Names, *FindHashType(Row->Code), Options.Jobs, Bar,
            [&](std::size_t I, const TFileResult& Result) {
              TCheckOutcome Outcome = TCheckOutcome::Unreadable;
              if (Result.Open == TInputFile::TOpen::Missing) {
                Outcome = TCheckOutcome::Missing;
              } else if (Result.Open == TInputFile::TOpen::Opened && !Result.ReadFailed) {
                const std::u16string Digest(Result.Digest.begin(), Result.Digest.end());
                Outcome = SameDigestText(Digest, Entries[I].FileHash) ? TCheckOutcome::Ok
                                                                      : TCheckOutcome::Failed;
              }
              Counts.Add(Outcome);
              Bar.Clear();
              Written = WriteText(TStandardStream::Out, CheckLine(Names[I], Outcome)) && Written;
              return true;
            });
  }
  if (!Written) Fail(1, "cannot write to standard output");
  if (!Options.Quiet) Say(CheckSummary(Counts));
  return CheckExitStatus(Counts);
}

int Run(const TArguments& Arguments) {
  if (!Arguments.empty() && Arguments[0] == "--remove-when-parent-ends") {
    if (Arguments.size() != 2) Fail(2, "--remove-when-parent-ends takes one file and nothing else");
    WaitForParentToEnd();
    std::error_code Ignored;
    fs::remove(PathFromUtf8(Arguments[1]), Ignored);
    return 0;
  }
  const TOptions Options = ParseArguments(Arguments);
  return Options.CheckList.empty() ? MakeList(Options) : CheckList(Options);
}

}  // namespace

#ifdef _WIN32
// The command line in UTF-16, so that a name in any alphabet arrives whole,
// not through the ANSI code page.
int wmain(int argc, wchar_t** argv) {
  TArguments Arguments;
  for (int I = 1; I < argc; ++I) {
    const std::wstring_view Argument(argv[I]);
    Arguments.push_back(EncodeUtf8(std::u16string(Argument.begin(), Argument.end())));
  }
  return Run(Arguments);
}
#else
int main(int argc, char** argv) { return Run(TArguments(argv + 1, argv + argc)); }
#endif
