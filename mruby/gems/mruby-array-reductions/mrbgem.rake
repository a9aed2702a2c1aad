# mruby's gem definition (its class name is mruby's own).
MRuby::Gem::Specification.new('mruby-array-reductions') do |gem|
  gem.license = 'MIT'
  gem.authors = 'the sieve authors'
  gem.summary = "Array's own sum, and Enumerable's min_by, max_by and sort_by on an Array: " \
                "the elements read directly, the block run by the VM"
  # Without a block, min_by, max_by and sort_by make an Enumerator.
  gem.add_dependency 'mruby-enumerator', core: 'mruby-enumerator'
  # Enumerable's min_by, max_by and sort_by are that gem's, which this one
  # goes on with on another receiver or with an argument.
  gem.add_dependency 'mruby-enum-ext', core: 'mruby-enum-ext'
  # Array#each as the project leaves it: the methods ask that gem whether a
  # receiver's each is its own (sieve_array_iteration.h).
  gem.add_dependency 'mruby-array-iteration'
  # The code checks that it is built into the release it was written
  # against (its folder, mruby/X.Y/): build_config.rb defines
  # SIEVE_MRUBY_RELEASE_MAJOR and _MINOR for the project's gems.
end
