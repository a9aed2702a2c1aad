# mruby's gem definition (its class name is mruby's own).
MRuby::Gem::Specification.new('mruby-loop-iterators') do |gem|
  gem.license = 'MIT'
  gem.authors = 'the sieve authors'
  gem.summary = "Integer#times, upto, downto, Range#each and Hash's each in C, the block run by the VM"
  # Without a block, each method makes an Enumerator itself.
  gem.add_dependency 'mruby-enumerator', core: 'mruby-enumerator'
  # Hash#each_pair, which mruby-hash-ext makes an alias of each: defined
  # here after it.
  gem.add_dependency 'mruby-hash-ext', core: 'mruby-hash-ext'
  # The code checks that it is built into the release it was written
  # against (its folder, mruby/X.Y/): build_config.rb defines
  # SIEVE_MRUBY_RELEASE_MAJOR and _MINOR for the project's gems.
end
