# mruby's own test suite over the interpreter as sieve links it: the library
# that build_config.rb describes (its gem boxes, the project's gem, its
# flags), with the test driver (mrbtest) and, for bintest, the command-line
# tools whose tests run scripts through that library.
#
# Chosen with MRUBY_CONFIG. The settings come from the environment, as for
# build_config.rb, and also:
#   SIEVE_MRUBY_GEM_DIR    the project's gem, added if build_config.rb has
#                          not added it already

load File.join(__dir__, 'build_config.rb')

# The same build again: mruby evaluates this block in the one defined above.
MRuby::Build.new do |conf|
  gem_dir = ENV.fetch('SIEVE_MRUBY_GEM_DIR', '')
  unless gem_dir.empty? || conf.gems.any? { |gem| gem.dir == File.expand_path(gem_dir) }
    conf.gem File.expand_path(gem_dir)
  end

  # The debugger is left out: its gem builds the whole VM with debug hooks,
  # which would test another interpreter.
  %w[mruby-bin-mruby mruby-bin-mrbc mruby-bin-mirb mruby-bin-strip].each do |name|
    conf.gem core: name
  end

  conf.enable_test
  conf.enable_bintest
end
