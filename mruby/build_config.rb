# The interpreter as sieve links it: the gem set of Debian's libmruby (the
# default gem box without its command-line tools), built for speed.
#
# Chosen with MRUBY_CONFIG. The settings come from the environment, each
# named in mruby/environment with its meaning; every one read here must be
# set (CMake sets them, build-tuned adds the pass's flags).

# mruby would otherwise write a lock file beside this one, in the source tree.
MRuby::Lockfile.disable

SIEVE = File.readlines(File.join(__dir__, 'environment'), chomp: true)
            .reject { |line| line.empty? || line.start_with?('#') }
            .map(&:split)
            .select { |name, _set_by, readers| readers.split(',').include?('build_config') }
            .to_h { |name, _| [name, ENV.fetch(name)] }

SIEVE_BUILD_CC = SIEVE['SIEVE_MRUBY_BUILD_CC']
SIEVE_TOOLCHAIN = SIEVE['SIEVE_MRUBY_TOOLCHAIN'].to_sym

# Warnings of mruby's own sources that are not ours to fix: variables set
# and never read (the parser's yynerrs and readfloat.c's n, of which GCC 16
# and clang 19 warn). GCC and clang (13 on) know the flag.
SIEVE_SILENCED_IN_MRUBY = %w[-Wno-unused-but-set-variable].freeze

# The library's build, given its settings in a block (selftest_config.rb
# reopens it with this too). A cross build's library is an MRuby::CrossBuild
# named 'target', and 'host' makes only the mrbc that compiles the gems' Ruby.
def sieve_library(&block)
  SIEVE_BUILD_CC.empty? ? MRuby::Build.new('host', &block) : MRuby::CrossBuild.new('target', &block)
end

unless SIEVE_BUILD_CC.empty?
  MRuby::Build.new('host') do |conf|
    conf.toolchain SIEVE_TOOLCHAIN
    conf.cc.command = SIEVE_BUILD_CC
    conf.linker.command = SIEVE_BUILD_CC
    conf.build_mrbc_exec
    conf.disable_libmruby
    conf.disable_presym
  end
end

sieve_library do |conf|
  conf.toolchain SIEVE_TOOLCHAIN

  conf.gembox 'stdlib'
  conf.gembox 'stdlib-ext'
  conf.gembox 'stdlib-io'
  conf.gembox 'math'
  conf.gembox 'metaprog'
  # The project's own gems, which keep the warnings silenced for mruby's:
  # Array's own reject, which calls the block directly (sieve's hot loop),
  # and the loops of Integer, Range and Hash, which do as well.
  %w[mruby-array-reject mruby-loop-iterators].each do |name|
    conf.gem File.join(SIEVE['SIEVE_MRUBY_GEMS_DIR'], name) do
      cc.flags = cc.flags.flatten - SIEVE_SILENCED_IN_MRUBY
    end
  end

  # For compiling and linking alike, after the toolchain's own flags.
  pie = SIEVE['SIEVE_MRUBY_PIE'] == 'ON'
  shared = %w[SIEVE_MRUBY_CFLAGS SIEVE_MRUBY_PASS_FLAGS SIEVE_MRUBY_LTO_FLAGS SIEVE_MRUBY_TARGET_FLAGS]
           .flat_map { |name| SIEVE[name].split }

  conf.cc do |cc|
    cc.command = SIEVE['SIEVE_MRUBY_CC']
    # The toolchain's flags but its -g: LTO hands the library's debug
    # information to sieve, where it names the build's temporary directory
    # (two builds at different paths differ: CI's reproducible step) and
    # makes the program several times its size.
    cc.flags = cc.flags.flatten - ['-g']
    cc.flags << shared << (pie ? '-fPIE' : '-fno-pie') << SIEVE_SILENCED_IN_MRUBY
    # No length limit of mruby's own for an Array: as in CRuby, memory
    # alone bounds it (and running out raises NoMemoryError).
    cc.defines << 'MRB_ARY_LENGTH_MAX=0'
    cc.defines += SIEVE['SIEVE_MRUBY_DEFINES'].split
  end
  conf.linker do |linker|
    linker.command = SIEVE['SIEVE_MRUBY_CC']
    linker.flags << shared << (pie ? '-pie' : '-no-pie')
  end
  conf.archiver.command = SIEVE['SIEVE_MRUBY_AR']
end
