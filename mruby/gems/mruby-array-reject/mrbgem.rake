# mruby's gem definition (its class name is mruby's own).
MRuby::Gem::Specification.new('mruby-array-reject') do |gem|
  gem.license = 'MIT'
  gem.authors = 'the sieve authors'
  gem.summary = "Array's own reject: the block called directly, in C where that cannot be told apart"
  # Its initialisation must find Fiber#initialize already defined.
  gem.add_dependency 'mruby-fiber', core: 'mruby-fiber'
end
