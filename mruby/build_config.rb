# The interpreter as sieve links it: the gem set of Debian's libmruby (the
# default gem box without its command-line tools), built for speed.
#
# Chosen with MRUBY_CONFIG; the CMake build sets the environment:
#   SIEVE_MRUBY_TOOLCHAIN  gcc or clang
#   SIEVE_MRUBY_CC         C compiler, also used to link mrbc
#   SIEVE_MRUBY_AR         archiver that understands the compiler's LTO objects
#   SIEVE_MRUBY_CFLAGS     optimisation, LTO and profile flags
#   SIEVE_MRUBY_LDFLAGS    flags for linking mrbc (LTO and profile runtime)
#   SIEVE_MRUBY_DEFINES    compile-time settings (MRB_*), shared with the host

# mruby would otherwise write a lock file beside this one, in the source tree.
MRuby::Lockfile.disable

MRuby::Build.new do |conf|
  conf.toolchain ENV.fetch('SIEVE_MRUBY_TOOLCHAIN', 'gcc').to_sym

  conf.gembox 'stdlib'
  conf.gembox 'stdlib-ext'
  conf.gembox 'stdlib-io'
  conf.gembox 'math'
  conf.gembox 'metaprog'
  # Array's own reject, which calls the block directly (sieve's hot loop).
  conf.gem 'gems/mruby-array-reject'

  cflags = ENV.fetch('SIEVE_MRUBY_CFLAGS', '-O3').split
  defines = ENV.fetch('SIEVE_MRUBY_DEFINES', '').split
  conf.cc do |cc|
    cc.command = ENV.fetch('SIEVE_MRUBY_CC', 'cc')
    cc.flags = [%w(-std=gnu99), cflags]
    cc.defines += defines
  end
  conf.linker do |linker|
    linker.command = ENV.fetch('SIEVE_MRUBY_CC', 'cc')
    linker.flags = ENV.fetch('SIEVE_MRUBY_LDFLAGS', '').split
  end
  conf.archiver.command = ENV.fetch('SIEVE_MRUBY_AR', 'ar')
end
