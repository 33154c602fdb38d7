// A German LC_NUMERIC (decimal comma) for tests of number texts that must not follow the locale.
// Used by the engine's and the figure layer's locale tests.
// Guarantees: while a DecimalCommaLocale lives, printf("%f") writes a decimal comma, or active() is
// false and why_not() says why; when the system lacks de_DE.UTF-8, the locale is compiled once per
// process with localedef into a private folder (no root needed); the previous LC_NUMERIC comes back.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace tarvek::testing {

namespace detail {

// de_DE.UTF-8 compiled from the system's locale sources (Debian package
// `locales`) into a temporary folder, which goes when the process ends.
class PrivateLocaleFolder {
 public:
  PrivateLocaleFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tarvek-locale-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) {
      error_ = "no temporary folder for the locale";
      return;
    }
    folder_ = tmpl;
    const std::string out = folder_ + "/de_DE.UTF-8";
    char* argv[] = {const_cast<char*>("localedef"), const_cast<char*>("-i"), const_cast<char*>("de_DE"),
                    const_cast<char*>("-f"), const_cast<char*>("UTF-8"), const_cast<char*>(out.c_str()),
                    nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, "localedef", &quiet, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) {
      error_ = "localedef cannot be started (Debian package locales)";
      return;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    // localedef exits with 1 for mere warnings; what counts is the compiled category.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(out + "/LC_NUMERIC", ec))
      error_ = "localedef could not compile de_DE.UTF-8 (Debian package locales)";
  }
  ~PrivateLocaleFolder() {
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  }
  PrivateLocaleFolder(const PrivateLocaleFolder&) = delete;
  PrivateLocaleFolder& operator=(const PrivateLocaleFolder&) = delete;

  const std::string& folder() const { return folder_; }
  const std::string& error() const { return error_; }

 private:
  std::string folder_;
  std::string error_;
};

inline const PrivateLocaleFolder& private_locale_folder() {
  static const PrivateLocaleFolder folder;
  return folder;
}

inline bool set_decimal_comma() {
  return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr &&
         std::string(std::localeconv()->decimal_point) == ",";
}

}  // namespace detail

class DecimalCommaLocale {
 public:
  DecimalCommaLocale() : previous_(std::setlocale(LC_NUMERIC, nullptr)) {
    if (detail::set_decimal_comma()) {
      active_ = true;
      return;
    }
    const detail::PrivateLocaleFolder& own = detail::private_locale_folder();
    if (!own.error().empty()) {
      why_not_ = own.error();
      return;
    }
    // glibc reads LOCPATH on every setlocale; the loaded data stays after it goes.
    const char* had = std::getenv("LOCPATH");
    const std::string old = had != nullptr ? had : "";
    ::setenv("LOCPATH", own.folder().c_str(), 1);
    active_ = detail::set_decimal_comma();
    if (had != nullptr)
      ::setenv("LOCPATH", old.c_str(), 1);
    else
      ::unsetenv("LOCPATH");
    if (!active_) why_not_ = "de_DE.UTF-8 was compiled but cannot be selected";
  }
  ~DecimalCommaLocale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

  bool active() const { return active_; }
  const std::string& why_not() const { return why_not_; }

 private:
  std::string previous_;
  bool active_ = false;
  std::string why_not_;
};

}  // namespace tarvek::testing
