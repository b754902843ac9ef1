package VexlarTest;

# Helpers of the Perl tests: child processes, the binding table and the
# routines that the public header declares.

use strict;
use warnings;
use Exporter 'import';
use File::Temp qw(tempdir);

our @EXPORT_OK = qw(run perl_run source_file rows header_params temp_dir slurp script_languages);

sub source_file { return "$ENV{VEXLAR_SOURCE_DIR}/$_[0]" }

sub temp_dir { return tempdir('vexlar-perl-XXXXXX', TMPDIR => 1, CLEANUP => 1) }

sub slurp {
    my ($path) = @_;
    open(my $fh, '<:raw', $path) or return undef;
    local $/;
    my $text = <$fh>;
    return $text;
}

# run(\@command, dir => D): runs the command in D (default: a new temporary
# directory) with standard output and error in files; returns
# (stdout, stderr, exit status). A hash first in the command holds
# variables to set in its environment (as env(1) would, without starting
# another sanitizer process for it).
sub run {
    my ($cmd, %opt) = @_;
    my @cmd = @$cmd;
    my %env = ref $cmd[0] eq 'HASH' ? %{shift @cmd} : ();
    my $dir = $opt{dir} // temp_dir();
    my $io = temp_dir();
    my $pid = fork() // die "fork: $!";
    if ($pid == 0) {
        chdir $dir or die "chdir $dir: $!";
        open(STDOUT, '>', "$io/out") or die;
        open(STDERR, '>', "$io/err") or die;
        @ENV{keys %env} = values %env;
        exec(@cmd) or die "exec $cmd[0]: $!";
    }
    waitpid($pid, 0);
    my $status = $? >> 8;
    return (slurp("$io/out") // '', slurp("$io/err") // '', $status);
}

# perl_run(\@args, dir => D): a child perl with the same module path;
# returns (stdout and stderr together, exit status).
sub perl_run {
    my ($args, %opt) = @_;
    my ($out, $err, $status) = run([$^X, @$args], %opt);
    return ($out . $err, $status);
}

# The rows of bindings/perl.tab: name, usage, the routine called (the
# name in the C prototype), its parameters ([type, name] pairs), their
# tokens and the result.
sub rows {
    my @rows;
    open(my $fh, '<', source_file('bindings/perl.tab')) or die "perl.tab: $!";
    while (my $line = <$fh>) {
        next if $line =~ /^\s*(#|$)/;
        chomp $line;
        my @f = split / \| /, $line, -1;
        my ($called, $params) = prototype_params($f[4]);
        push @rows, {name => $f[0], usage => $f[3], called => $called, class => $f[2], hand => ($f[7] // '') eq 'hand',
                     params => $params, toks => [split ' ', $f[5] // ''], result => $f[6] // 'none'};
    }
    return @rows;
}

# The routine's name and its parameters as [type, name] pairs, from a C
# declaration without function-pointer parameters.
sub prototype_params {
    my ($decl) = @_;
    my ($name, $list) = $decl =~ /(\w+)\s*\(([^()]*)\)/ or return;
    my @params;
    for my $p (split /,/, $list) {
        next if $p =~ /^\s*void\s*$/ || $p !~ /\S/;
        my ($type, $pname) = $p =~ /^\s*(.*?)\s*(\w+)\s*(?:\[\s*\])?\s*$/;
        push @params, [$type =~ s/\bconst\b\s*//gr =~ s/\s+(?=\*)//gr, $pname];
    }
    return ($name, \@params);
}

# The parameter names of every routine that include/vexlar.h declares.
sub header_params {
    my $text = slurp(source_file('include/vexlar.h')) // die "vexlar.h: $!";
    my %names;
    while ($text =~ /^VXL_API\b([^;{]*?\([^()]*\))\s*;/mg) {
        my ($name, $params) = prototype_params($1);
        $names{$name} = [map { $_->[1] } @$params];
    }
    return %names;
}

# The commands that run the same drawing from Perl and, when the build has
# the Python module, from Python: [name, sub] pairs whose sub takes the
# script's arguments and returns the command.
sub script_languages {
    my ($perl_script, $python_script) = @_;
    my @languages = (['perl', sub { [$^X, '-MVexlar', '-e', $perl_script, @_] }]);
    if (my $py = $ENV{VEXLAR_PYTHON_MODULE_DIR}) {
        my $asan = ($ENV{ASAN_OPTIONS} // '') =~ s/detect_leaks=1/detect_leaks=0/r;
        my $python = $ENV{VEXLAR_PYTHON} // 'python3';
        push @languages, ['python', sub { [{PYTHONPATH => $py, ASAN_OPTIONS => $asan}, $python, '-c',
            $python_script, @_] }];
    } else {
        Test::More::diag('the Python module is not built: Perl against C only');
    }
    return @languages;
}

1;
