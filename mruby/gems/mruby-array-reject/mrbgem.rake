# mruby's gem definition (its class name is mruby's own).
MRuby::Gem::Specification.new('mruby-array-reject') do |gem|
  gem.license = 'MIT'
  gem.authors = 'the sieve authors'
  gem.summary = "Array's own reject: the elements read directly, the block run by the VM"
  # Without a block, reject makes an Enumerator itself.
  gem.add_dependency 'mruby-enumerator', core: 'mruby-enumerator'
  # The code checks that it is built into the release it was written
  # against (its folder, mruby/X.Y/): build_config.rb defines
  # SIEVE_MRUBY_RELEASE_MAJOR and _MINOR for the project's gems.
end
