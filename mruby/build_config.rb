# The interpreter as sieve links it: the gem set of Debian's libmruby (the
# default gem box without its command-line tools), built for speed.
#
# Chosen with MRUBY_CONFIG. The settings come from the environment, under the
# names of the CMake options that set them:
#   SIEVE_MRUBY_CC         C compiler, also used to link mrbc
#   SIEVE_MRUBY_AR         archiver that understands the compiler's LTO objects
#   SIEVE_MRUBY_CFLAGS     optimisation flags
#   SIEVE_MRUBY_DEFINES    compile-time settings (MRB_*); the host learns them,
#                          with those the gems add, from libmruby.flags.mak
#   SIEVE_MRUBY_LTO_FLAGS  the compiler's link-time optimisation, finished by
#                          whatever links the library; empty for none
#   SIEVE_MRUBY_PIE        OFF: code for a fixed-address executable only
#   SIEVE_MRUBY_GEM_DIR    the project's gem: Array's own reject
# and for a cross build, where the library is an MRuby::CrossBuild named
# 'target' and 'host' makes only the mrbc that compiles the gems' Ruby:
#   SIEVE_MRUBY_BUILD_CC   the build machine's C compiler, for that mrbc
#   SIEVE_MRUBY_TARGET_FLAGS  the target's compiler flags (clang's --target),
#                          for compiling and linking alike
# and, from build-tuned for one pass of a profile-guided build:
#   SIEVE_MRUBY_PASS_FLAGS flags for compiling and linking alike

# mruby would otherwise write a lock file beside this one, in the source tree.
MRuby::Lockfile.disable

SIEVE_BUILD_CC = ENV.fetch('SIEVE_MRUBY_BUILD_CC', '')

# The library's build, given its settings in a block (selftest_config.rb
# reopens it with this too).
def sieve_library(&block)
  SIEVE_BUILD_CC.empty? ? MRuby::Build.new('host', &block) : MRuby::CrossBuild.new('target', &block)
end

unless SIEVE_BUILD_CC.empty?
  MRuby::Build.new('host') do |conf|
    conf.toolchain :gcc
    conf.cc.command = SIEVE_BUILD_CC
    conf.linker.command = SIEVE_BUILD_CC
    conf.build_mrbc_exec
    conf.disable_libmruby
    conf.disable_presym
  end
end

sieve_library do |conf|
  conf.toolchain :gcc

  on = ->(name) { ENV.fetch(name, 'OFF') == 'ON' }

  conf.gembox 'stdlib'
  conf.gembox 'stdlib-ext'
  conf.gembox 'stdlib-io'
  conf.gembox 'math'
  conf.gembox 'metaprog'
  # Array's own reject, which calls the block directly (sieve's hot loop).
  conf.gem ENV.fetch('SIEVE_MRUBY_GEM_DIR')

  shared = ENV.fetch('SIEVE_MRUBY_PASS_FLAGS', '').split
  shared += ENV.fetch('SIEVE_MRUBY_LTO_FLAGS', '').split
  shared += ENV.fetch('SIEVE_MRUBY_TARGET_FLAGS', '').split
  pie = on['SIEVE_MRUBY_PIE']

  conf.cc do |cc|
    cc.command = ENV.fetch('SIEVE_MRUBY_CC', 'cc')
    cc.flags = ['-std=gnu99', ENV.fetch('SIEVE_MRUBY_CFLAGS', '-O3').split, shared,
                pie ? '-fPIE' : '-fno-pie']
    # No length limit of mruby's own for an Array: as in CRuby, memory
    # alone bounds it (and running out raises NoMemoryError).
    cc.defines << 'MRB_ARY_LENGTH_MAX=0'
    cc.defines += ENV.fetch('SIEVE_MRUBY_DEFINES', '').split
  end
  conf.linker do |linker|
    linker.command = ENV.fetch('SIEVE_MRUBY_CC', 'cc')
    linker.flags = [ENV.fetch('SIEVE_MRUBY_CFLAGS', '-O3').split, shared, pie ? '-pie' : '-no-pie']
  end
  conf.archiver.command = ENV.fetch('SIEVE_MRUBY_AR', 'ar')
end
