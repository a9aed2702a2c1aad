# mruby's own test suite over the interpreter as sieve links it: the library
# that build_config.rb describes (its gem boxes, the project's gems, its
# flags), with the test driver (mrbtest) and, for bintest, the command-line
# tools whose tests run scripts through that library.
#
# Chosen with MRUBY_CONFIG. The settings come from the same file as for
# build_config.rb.

load File.join(__dir__, 'build_config.rb')

# The same build again: mruby evaluates this block in the one defined above.
sieve_library do |conf|
  unless SIEVE_BUILD_CC.empty?
    # A cross compiler that also searches the build machine's headers would
    # find its readline for mirb, which the target does not have.
    conf.cc.header_search_paths.delete('/usr/include')
    # mrbtest and the command-line tools run under the emulator (a list
    # separated by semicolons, as CMake gives it).
    emulator = SIEVE['SIEVE_MRUBY_EMULATOR'].split(';')
    conf.test_runner.command = emulator.first
    conf.test_runner.flags = emulator.drop(1)
  end
  # The debugger is left out: its gem builds the whole VM with debug hooks,
  # which would test another interpreter.
  %w[mruby-bin-mruby mruby-bin-mrbc mruby-bin-mirb mruby-bin-strip].each do |name|
    conf.gem core: name
  end

  conf.enable_test
  conf.enable_bintest
end
