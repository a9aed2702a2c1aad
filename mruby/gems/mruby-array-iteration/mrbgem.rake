# mruby's gem definition (its class name is mruby's own).
MRuby::Gem::Specification.new('mruby-array-iteration') do |gem|
  gem.license = 'MIT'
  gem.authors = 'the sieve authors'
  gem.summary = "Array's everyday iteration methods, and Enumerable's each_with_index, inject, reduce " \
                "and each_with_object over an Array: the elements read directly, the block run by the VM"
  # Without a block, each, map and each_index make an Enumerator.
  gem.add_dependency 'mruby-enumerator', core: 'mruby-enumerator'
  # count, any?, all? and none? without a block, detect with ifnone, and
  # each_with_index, inject and each_with_object (that gem's) where they
  # do not take the C path, go on in the Ruby methods they replace, which
  # must be there first.
  gem.add_dependency 'mruby-enum-ext', core: 'mruby-enum-ext'
  # The code checks that it is built into the release it was written
  # against (its folder, mruby/X.Y/): build_config.rb defines
  # SIEVE_MRUBY_RELEASE_MAJOR and _MINOR for the project's gems.
end
