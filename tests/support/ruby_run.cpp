// Runs one Ruby file on the interpreter the build links and exits as it
// ended: 0, or 1 with the class of the exception left pending printed on
// standard output (mruby/differential compares two builds by this).
// 2: the file or a state could not be had.
#include <cstdio>
#include <string>

#include <mruby.h>
#include <mruby/class.h>
#include <mruby/compile.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: sieve_ruby_run FILE\n", stderr);
    return 2;
  }
  std::FILE* file = std::fopen(argv[1], "rb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 2;
  }
  std::string text;
  char chunk[4096];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, got);
  std::fclose(file);
  mrb_state* mrb = mrb_open();
  if (mrb == nullptr) {
    std::fputs("sieve_ruby_run: no state\n", stderr);
    return 2;
  }
  mrb_load_nstring(mrb, text.data(), text.size());
  int status = 0;
  if (mrb->exc != nullptr) {
    std::fflush(stdout);
    std::printf("uncaught %s\n", mrb_obj_classname(mrb, mrb_obj_value(mrb->exc)));
    status = 1;
  }
  mrb_close(mrb);
  return std::fflush(stdout) == 0 ? status : 2;
}
