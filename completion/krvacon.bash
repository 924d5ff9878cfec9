# bash completion for krvacon, the KORVA configurator: its subcommands, their options and the
# verbs of history. Needs nothing from the bash-completion package.

_krvacon() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local subcommand="" verb="" i word
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    [[ $word == -* ]] && continue
    if [[ -z $subcommand ]]; then
      subcommand=$word
    elif [[ $subcommand == history && -z $verb ]]; then
      verb=$word
    fi
  done

  local words="" files=1
  case $subcommand in
    "")
      words="show check export import history --help --version"
      files=0
      ;;
    show) words="--secrets --json --help" ;;
    check) words="--json --help" ;;
    export) words="--help" ;;
    import) words="--allocate --help" ;;
    history)
      case $verb in
        "") words="list show export restore --json --help" ;;
        list) words="--json --help" ;;
        show) words="--secrets --json --help" ;;
        export) words="--help" ;;
        restore) words="--allocate --help" ;;
        *) words="--json --help" ;;  # history FILE: a file, no verb
      esac
      ;;
    *) files=0 ;;
  esac

  if [[ $cur == -* || $files == 0 ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
  else
    mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur"; compgen -f -- "$cur")
  fi
}

complete -o filenames -F _krvacon krvacon
