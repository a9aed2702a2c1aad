# mruby's gem definition (its class name is mruby's own).
MRuby::Gem::Specification.new('mruby-array-filters') do |gem|
  gem.license = 'MIT'
  gem.authors = 'the sieve authors'
  gem.summary = "Array's own select and filter, reject!, delete_if, select!, filter! and keep_if, " \
                "and Enumerable's filter_map and partition on an Array: the elements read directly, " \
                "the block run by the VM"
  # Without a block, each makes an Enumerator itself.
  gem.add_dependency 'mruby-enumerator', core: 'mruby-enumerator'
  # Enumerable#filter_map is that gem's, which this one goes on with on
  # another receiver.
  gem.add_dependency 'mruby-enum-ext', core: 'mruby-enum-ext'
  # Array#reject!, delete_if, select!, filter! and keep_if are that gem's,
  # in Ruby: defined after them, this gem's take their place.
  gem.add_dependency 'mruby-array-ext', core: 'mruby-array-ext'
  # Array#each as the project leaves it: filter_map and partition ask that
  # gem whether a receiver's each is its own (sieve_array_iteration.h).
  gem.add_dependency 'mruby-array-iteration'
  # The code checks that it is built into the release it was written
  # against (its folder, mruby/X.Y/): build_config.rb defines
  # SIEVE_MRUBY_RELEASE_MAJOR and _MINOR for the project's gems.
end
