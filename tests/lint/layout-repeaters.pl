#!/usr/bin/perl
# Fails on a plain Repeater whose delegates a Quick Layout places: Qt 6.4's layouts measure a delegate
# that has left until they next polish, after the event loop may have deleted it, so such a Repeater
# must be a LayoutRepeater (which has the layout rebuild its list of items as the change ends). A Repeater
# counts as placed by a layout when its parent element is RowLayout, ColumnLayout, GridLayout or
# StackLayout, or one of our components whose root is one or whose default property aliases one.
#   layout-repeaters.pl SOURCE_DIR
use strict;
use warnings;
use File::Find;

my $root = shift or die "usage: layout-repeaters.pl SOURCE_DIR\n";
my @files;
find(sub { push @files, $File::Find::name if /\.qml$/ }, "$root/src");
my %layouts = map { $_ => 1 } qw(RowLayout ColumnLayout GridLayout StackLayout);

sub strip { my $t = shift; $t =~ s{//[^\n]*}{}g; $t =~ s{"(?:[^"\\\n]|\\.)*"}{""}g; return $t; }

# Each element: [type, offset, parent index or -1].
sub elements {
    my $t = shift;
    my (@out, @stack);
    while ($t =~ /([A-Z][A-Za-z0-9_.]*)\s*\{|(\{)|(\})/g) {
        if (defined $3) { pop @stack; next; }
        if (defined $2) { push @stack, undef; next; }
        my ($parent) = grep { defined } reverse @stack;
        push @out, [$1, $-[0], defined $parent ? $parent : -1];
        push @stack, $#out;
    }
    return @out;
}

my (%rootType, %text);
for my $f (@files) {
    my $t = strip(do { local (@ARGV, $/) = $f; <> });
    $text{$f} = $t;
    my ($name) = $f =~ m{([^/]+)\.qml$};
    my @els = elements($t);
    next unless @els;
    if ($t =~ /default property alias \w+:\s*(\w+)\.(?:data|children)/) {
        my $id = $1;
        $rootType{$name} = $t =~ /([A-Z]\w*)\s*\{\s*id:\s*$id\b/ ? $1 : '';
    } else {
        $rootType{$name} = $els[0][0];
    }
}
sub isLayout {
    my ($type, %seen) = @_;
    return 1 if $layouts{$type};
    return 0 if !exists $rootType{$type} || $seen{$type};
    return isLayout($rootType{$type}, %seen, $type => 1);
}

my @found;
for my $f (sort @files) {
    my $t = $text{$f};
    my @els = elements($t);
    for my $e (@els) {
        next unless $e->[0] eq 'Repeater' && $e->[2] >= 0;
        my $parent = $els[$e->[2]][0];
        next unless isLayout($parent);
        my $line = 1 + (() = substr($t, 0, $e->[1]) =~ /\n/g);
        (my $rel = $f) =~ s{^\Q$root\E/}{};
        push @found, "$rel:$line: a Repeater in $parent";
    }
}
if (@found) {
    print "Repeaters whose delegates a layout places (use LayoutRepeater):\n";
    print "  $_\n" for @found;
    exit 1;
}
print "layout repeaters: none plain\n";
