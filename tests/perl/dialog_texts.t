# Texts and pictures between Perl and the widgets, and the ready-made
# dialogs driven by an input file: getters cut long texts in bytes at a
# character boundary, strings the library cannot give are undef, image
# elements reach the widget as their low 8 bits, the message boxes, input
# dialogs and sendmb work from a script as from C.  Cases that need their
# own input file or coding run in a child process (both are per process).
use strict;
use warnings;
use Test::More;
use FindBin;
use lib $FindBin::Bin;
use VexlarTest qw(temp_dir perl_run slurp);

# Runs the script headless with the input file's text; %env adds to the
# environment. Returns (output, exit status, folder).
sub child {
    my ($script, $input, %env) = @_;
    my $dir = temp_dir();
    open(my $f, '>', "$dir/script.pl") or die;
    print $f "use strict; use warnings; use Vexlar;\n\$| = 1;\n", $script;
    close $f;
    open(my $i, '>', "$dir/input") or die;
    print $i $input // '';
    close $i;
    local $ENV{VEXLAR_WINDOWS} = 'headless';
    local $ENV{VEXLAR_INPUT} = "$dir/input";
    local $ENV{VEXLAR_WINDOWS_STRICT} = $env{strict} ? '1' : '0';
    local $ENV{VEXLAR_UI_TRACE} = $env{trace} ? "$dir/trace" : '';
    my ($out, $status) = perl_run(["$dir/script.pl"], dir => $dir);
    return ($out, $status, $dir);
}

subtest 'getters cut long texts at a character boundary' => sub {
    # (bytes, the text's head) for gwgtxt (256 bytes at most) and gwgtbs (80),
    # in UTF-8 and in one byte a character.
    my ($out, $status) = child(<<'PERL');
my $euro = "\xe2\x82\xac";
for my $coding ('UTF8', 'ANSI') {
    Vexlar::swgopt($coding, 'CODI');
    my $m = Vexlar::wgini('VERT');
    my $t = Vexlar::wgtxt($m, '');
    my $tb = Vexlar::wgtbl($m, 1, 1);
    for my $text ('a' x 300, 'ab' . $euro x 100, $euro x 85 . 'x') {
        Vexlar::swgtxt($t, $text);
        my $r = Vexlar::gwgtxt($t);
        printf "%s gwgtxt %d %d\n", $coding, length $r, $r eq substr($text, 0, length $r);
    }
    for my $text ('z' x 100, $euro x 30, 'y' . $euro x 30) {
        Vexlar::swgtbs($tb, $text, 1, 1, 'VALUE');
        my $r = Vexlar::gwgtbs($tb, 1, 1);
        printf "%s gwgtbs %d %d\n", $coding, length $r, $r eq substr($text, 0, length $r);
    }
    Vexlar::wgfin();
}
PERL
    is($status, 0, 'the script ends well') or diag($out);
    my @want = (
        'UTF8 gwgtxt 256 1', 'UTF8 gwgtxt 254 1', 'UTF8 gwgtxt 256 1',
        'UTF8 gwgtbs 80 1', 'UTF8 gwgtbs 78 1', 'UTF8 gwgtbs 79 1',
        # One byte a character: the count alone decides.
        'ANSI gwgtxt 256 1', 'ANSI gwgtxt 256 1', 'ANSI gwgtxt 256 1',
        'ANSI gwgtbs 80 1', 'ANSI gwgtbs 80 1', 'ANSI gwgtbs 80 1');
    is_deeply([grep { /gwgt/ } split /\n/, $out], \@want, 'bytes kept, and the kept bytes are the text\'s head');
};

subtest 'strings the library cannot give are undef' => sub {
    my ($out, $status) = child(<<'PERL');
Vexlar::swgopt('UTF8', 'CODI');
my @r = (Vexlar::dwgtxt("\xff", 'x'), Vexlar::dwgfil('file', "\xff", '*'), Vexlar::itmstr('a|b', 3),
         Vexlar::dwgtxt('ok', 'x'));
print 'results ', join(' ', map { defined $_ ? "'$_'" : 'undef' } @r), "\n";
PERL
    is($status, 0, 'the script ends well') or diag($out);
    like($out, qr/^results undef undef undef 'x'$/m, 'one undef a refused string, each freed once');
    like($out, qr/dwgtxt: >>>> Syntax error in UTF string!/, 'dwgtxt tells why');
    like($out, qr/dwgfil: >>>> Syntax error in UTF string!/, 'dwgfil tells why');
};

subtest 'image elements reach the widget as their low 8 bits' => sub {
    # The headless toolkit writes each picture it is given to the trace.
    my ($out, $status, $dir) = child(<<'PERL', '', trace => 1);
my $m = Vexlar::wgini('VERT');
my $i = Vexlar::wgimg($m, 'tip', [256, -1, 300], 1, 1);
my $p = Vexlar::wgimg($m, '', [1, 2, 3, 4.9, 255, 511], 2, 1);
print "ids $i $p\n";
Vexlar::wgfin();
PERL
    is($status, 0, 'the script ends well') or diag($out);
    my ($i, $p) = $out =~ /^ids (\d+) (\d+)$/m;
    my $trace = slurp("$dir/trace") // '';
    like($trace, qr/^$i picture 1 1 00ff2cff$/m, '256, -1 and 300 give 0, 255 and 44');
    like($trace, qr/^$p picture 2 1 010203ff04ffffff$/m, 'a fraction is cut, 511 gives 255');
};

subtest 'ready-made dialogs take the input file\'s answers' => sub {
    my ($out, $status) = child(<<'PERL', <<'INPUT', strict => 1);
my @r = Vexlar::dwgbut('Go on?', 0);
push @r, Vexlar::dwgtxt('Name?', 'default'), Vexlar::dwgerr();
push @r, Vexlar::dwgtxt('Name?', 'default'), Vexlar::dwgerr();
push @r, Vexlar::dwglis('Pick', 'a|b|c|d', 1), Vexlar::dwgerr();
push @r, Vexlar::dwgbut('Go on?', 1);
Vexlar::msgbox('one|two|three');
Vexlar::swgtit('Asking');
Vexlar::dwgmsg('hello');
print "results @r\n";
PERL
answer YES
widget 1 type "typed"
widget 2 click
widget 1 type "lost"
widget 3 click
widget 1 select 3
widget 2 click
answer NO
INPUT
    is($status, 0, 'the script ends well') or diag($out);
    like($out, qr/^results 1 typed 0 default 1 3 0 0$/m, 'answers, typed text, Cancel and a chosen item');
    like($out, qr/^one\ntwo\nthree$/m, 'msgbox shows three lines, without a caption before them');
    like($out, qr/^Asking: hello$/m, 'dwgmsg under the dialog title');
};

subtest 'sendmb from a widget callback ends the final wait' => sub {
    my $script = <<'PERL';
our @seen;
sub go { push @seen, @_; %s }
my $m = Vexlar::wgini('VERT');
my $p = Vexlar::wgpbut($m, 'Continue');
Vexlar::swgcbk($p, 'main::go');
Vexlar::reawgt();
Vexlar::metafl('XWIN');
Vexlar::vxlini();
Vexlar::errmod('PROT', 'OFF');
Vexlar::graf(0, 2, 0, 1, 0, 1, 0, 1);
Vexlar::vxlfin();
print "ended @seen level ", Vexlar::getlev(), "\n";
Vexlar::sendok();
Vexlar::wgfin();
PERL
    my ($out, $status) = child(sprintf($script, 'Vexlar::sendmb()'), "widget 2 click\n", strict => 1);
    is($status, 0, 'the script ends well') or diag($out);
    like($out, qr/^ended 2 level 0$/m, 'the click ended the wait');
    # Without sendmb the click does not end it, and no input is left.
    ($out) = child(sprintf($script, ''), "widget 2 click\n", strict => 1);
    like($out, qr/waits for input that no script gives/, 'the wait goes on without it');
    unlike($out, qr/^ended/m, 'and never ends');
};

done_testing();
